// What the test build of the native layer asks before a listing, an open, a read and an
// allocation: the faults armed through NativeTestHooks.h. Not part of the platform's
// interface.
#pragma once

#include "platform/native/Win32Subset.h"

// True when the Windows path `path` ends with `suffix` (case-insensitively, "/" and "\"
// alike); a null or empty suffix matches every path.
bool NativePathMatches(const char* path, const char* suffix);

struct NativeListingFault {
    bool armed;
    int entries;
    DWORD error;
};
struct NativeOpenFault {
    bool armed;
    DWORD error;
};
struct NativeReadFault {
    bool armed;
    LONG limit;
};

struct NativeEntryDisguise {
    bool armed;
    const char* name;  // the name to list, or null for the entry's own
    DWORD attributes;  // added to the entry's own
};

// How the entry `name` of a listing of the Windows path `directory` is to be shown.
NativeEntryDisguise NativeEntryDisguiseFor(const char* directory, const char* name);

// The fault armed for a listing of `directory` / an open or a read of `file`, or one with
// `armed` false.
NativeListingFault NativeListingFaultFor(const char* directory);
NativeOpenFault NativeOpenFaultFor(const char* file);
NativeReadFault NativeReadFaultFor(const char* file);
// True when this HeapAlloc call is to fail (uses up one of the armed failures).
bool NativeTakeHeapFailure(void);
