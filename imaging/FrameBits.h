// The frame bits: 24-bit pixel rows, bottom-up, each row padded to the alignment; and the
// bitmap header that describes them.
#pragma once

#include "platform/Platform.h"

int RowStride(int width, int align);
int ImageSize(int width, int height, int align);
BYTE* AllocImage(int width, int height, int align);
BYTE* FreeImage(BYTE* bits);
int InitBitmapInfoHeader(BITMAPINFOHEADER* header, int width, int height, int entries, int depth);
