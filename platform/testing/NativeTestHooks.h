// Test-only controls of the native platform layer, in the layer that tests link (the
// layer built again with VELLOMAR_PLATFORM_TESTING; the shipped one has none of this):
// which host folder serves a drive letter, where the settings folder is, faults to
// inject, and the handles now open. With none of them called the layer behaves as the
// shipped one.
#pragma once

#include "platform/native/NativeDrives.h"
#include "platform/native/NativeProfile.h"
#include "platform/native/Win32Subset.h"

// Serves drive `letter` (either case) from host folder `folder` as it is given; a null
// folder takes the letter away.
void NativeMapDrive(char letter, const char* folder);
// Serves drive `letter` (either case) from the host folder `folder`, made absolute and
// with its links resolved, so that a later change of the working directory changes
// nothing. False, with nothing changed, when the letter is no letter or the folder is no
// directory that exists.
bool NativeServeFolder(char letter, const char* folder);

// Puts the settings folder (NativeProfile.h) at `folder`; null goes back to the per-user
// folder, looked up again on next use.
void NativeSetSettingsFolder(const char* folder);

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
//            cFileName fills it with no terminator. An entry given
//            FILE_ATTRIBUTE_REPARSE_POINT is listed with size 0, as NTFS lists a file
//            symbolic link (the link's own size); its open still reads the file.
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
