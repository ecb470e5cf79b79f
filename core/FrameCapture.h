// Writes frame bits as an uncompressed 24-bit bitmap file.
#pragma once

#include "platform/Platform.h"

// 1 when the file was written, and also for null bits (nothing to save, no file
// touched); 0 when the file cannot be opened. A failed write is not noticed.
int SaveFrameBMP(const BYTE* bits, int width, int height, const char* path);
