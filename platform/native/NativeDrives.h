// Drive letters of the native layer, for its listing, file and profile sources. Which
// host folder serves a letter is set through the test layer (NativeTestHooks.h): the
// shipped programs serve none.
#pragma once

#include <stddef.h>

// True when `path` is "X:" followed by nothing but backslashes: the root of a drive, where
// the platform lists neither "." nor "..".
bool NativeIsDriveRoot(const char* path);

// Translates a Windows path ("T:\a\b") to the host path it names. False when the drive
// is not served or the result would not fit.
bool NativeHostPath(const char* path, char* out, size_t outSize);
