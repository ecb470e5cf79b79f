// Writes frame bits as an uncompressed 24-bit bitmap file.
#pragma once

#include "platform/Platform.h"

int SaveFrameBMP(const BYTE* bits, int width, int height, const char* path);
