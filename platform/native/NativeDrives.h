// Drive letters of the native layer: for its listing, file and profile sources, and for a
// native program that shows a host folder the way the Windows saver shows a drive.
#pragma once

#include <stddef.h>

// True when `path` is "X:" followed by nothing but backslashes: the root of a drive, where
// the platform lists neither "." nor "..".
bool NativeIsDriveRoot(const char* path);

// Serves drive `letter` (either case) from the host folder `folder`, made absolute and
// with its links resolved, so that a later change of the working directory changes
// nothing. False, with nothing changed, when the letter is no letter or the folder is no
// directory that exists.
bool NativeServeFolder(char letter, const char* folder);

// Translates a Windows path ("T:\a\b") to the host path it names. False when the drive
// is not served or the result would not fit.
bool NativeHostPath(const char* path, char* out, size_t outSize);
