// Writes frame bits as an uncompressed 24-bit bitmap file.
#pragma once

#include "platform/Platform.h"

// 1 when the file was written, and also for null bits (nothing to save, no file
// touched); 0 when the file cannot be opened, or a write or its close fails (what was
// written stays).
int SaveFrameBMP(const BYTE* bits, int width, int height, const char* path);
// The same as a capture writer (SaverModelCapture): `path` is the file's path.
int SaveFrameBMPTo(void* path, const BYTE* bits, int width, int height);

enum { kFrameBMPHeaderSize = 54 };
// Fills `out` with the file's two headers for frame bits of width x height (the bits
// follow them, as they lie in memory): the bits' size in bytes, or -1 for a size that
// does not fit an int.
int FrameBMPHeaders(BYTE* out, int width, int height);
