// Drive letters of the native layer, for its listing and file sources.
#pragma once

// True when `path` is "X:" followed by nothing but backslashes: the root of a drive, where
// the platform lists neither "." nor "..".
bool NativeIsDriveRoot(const char* path);
