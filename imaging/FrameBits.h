// The frame bits: 24-bit pixel rows, bottom-up, each row padded to the alignment; and the
// bitmap header that describes them.
#pragma once

#include "platform/Platform.h"

// Bytes of one pixel row (3 per pixel) padded to a multiple of `align`.
int RowStride(int width, int align);
// height rows of RowStride bytes.
int ImageSize(int width, int height, int align);
// An uncleared heap block of ImageSize bytes, or null.
BYTE* AllocImage(int width, int height, int align);
// Frees a block (null is fine); returns null.
BYTE* FreeImage(BYTE* bits);
// Fills the 40-byte header for a DIB of that size and colour depth; returns the colour-
// table entries its bit count can address (2, 16 or 256), or 0 above 8 bits.
int InitBitmapInfoHeader(BITMAPINFOHEADER* header, int width, int height, int entries, int depth);
