// The frame bits: 24-bit pixel rows, bottom-up, each row padded to the alignment; and the
// bitmap header that describes them.
#pragma once

#include "platform/Platform.h"

// Bytes of one pixel row (3 per pixel) padded to a multiple of `align`; -1 when that does
// not fit an int (or for a negative width).
int RowStride(int width, int align);
// height rows of RowStride bytes; -1 when that does not fit an int.
int ImageSize(int width, int height, int align);
// An uncleared heap block of ImageSize bytes; null when it cannot be had or its size does
// not fit an int.
BYTE* AllocImage(int width, int height, int align);
// Frees a block (null is fine); returns null.
BYTE* FreeImage(BYTE* bits);
// The frame bits kept as a ring of rows, so that a scroll moves nothing in memory: memory
// row `base` holds the picture's bottom row and picture row r (0 = bottom) is memory row
// (base + r) % height. On the screen, from the top, the frame shows memory rows base-1
// down to 0 and then height-1 down to base: two bottom-up pieces, each a DIB of its own.
inline int FrameRingRow(int base, int row, int height) {
    return (base + row) % height;
}
// Turns the ring into plain bottom-up frame bits (base 0), the picture unchanged.
void UnrollFrameRing(BYTE* bits, int width, int height, int* base);

// Fills the 40-byte header for a DIB of that size and colour depth; returns the colour-
// table entries its bit count can address (2, 16 or 256), or 0 above 8 bits.
int InitBitmapInfoHeader(BITMAPINFOHEADER* header, int width, int height, int entries, int depth);
