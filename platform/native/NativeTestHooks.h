// Test-only controls of the native platform layer: which host folder serves a drive
// letter, where the Windows directory is, and faults to inject. Production code never
// calls these; with none of them called the layer behaves like the plain platform.
#pragma once

#include "platform/native/Win32Subset.h"

#include <stddef.h>

// Serves drive `letter` (either case) from host folder `folder`; a null folder unmaps it.
void NativeMapDrive(char letter, const char* folder);
// Translates a Windows path ("T:\a\b") to the host path it names. False when the drive
// is not mapped or the result would not fit.
bool NativeHostPath(const char* path, char* out, size_t outSize);

// The host folder that stands in for the Windows directory (where a bare profile file
// name lives). Without a call, a per-user folder.
void NativeSetWindowsDirectory(const char* folder);
const char* NativeWindowsDirectory(void);

// Fault injection. A path matches when it ends with `suffix` (compared as Windows paths,
// case-insensitively); a null or empty suffix matches every path.
//   listing: FindNextFileA fails with `error` once `entries` entries of a listing of a
//            matching directory have been returned (the first entry counts);
//            entries 0 makes FindFirstFileA itself fail with `error`.
//   open:    _lopen of a matching file fails with `error`.
//   read:    _hread of a matching file returns at most `limit` bytes per call
//            (limit -1: it fails with HFILE_ERROR).
void NativeFailListing(const char* directorySuffix, int entries, DWORD error);
void NativeFailOpen(const char* fileSuffix, DWORD error);
void NativeLimitRead(const char* fileSuffix, LONG limit);
//   entry:   a listing entry whose Windows path ends with `entrySuffix` is listed as
//            `listedName` (null: its own name) with `attributes` added to its own: what a
//            file system holds that this host cannot, such as a name of more than 255
//            bytes or a cloud placeholder. A name that does not fit the entry's
//            cFileName fills it with no terminator.
void NativeDisguiseEntry(const char* entrySuffix, const char* listedName, DWORD attributes);
// Makes the next `count` HeapAlloc calls fail (0: none); with `successes`, only after that
// many more calls have succeeded.
void NativeFailHeapAllocs(int count);
void NativeFailHeapAllocsAfter(int successes, int count);
// Removes every injected fault.
void NativeResetFaults(void);
// Number of listing handles and file handles now open (to check that nothing leaks).
int NativeOpenListings(void);
int NativeOpenFiles(void);
