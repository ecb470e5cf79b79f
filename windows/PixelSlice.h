// Frame rows painted as 32-bit pixels, a few rows at a time through one small image.
//
// A 24-bit DIB painted on a 32-bit display is converted by the system into a buffer of
// its own, which under Wine is a fresh allocation as large as the painted part: on a
// whole frame, every page of it is faulted in and zeroed at every paint, which costs
// more than the conversion itself. A 32-bit DIB in the display's own layout is only
// copied. So the rows go through a 32-bit image of at most kPixelSliceBytes, converted
// here slice by slice: it stays in the processor's cache and costs that much memory.
#pragma once

#include "platform/Platform.h"

// The slice's size for the saver: rows of the frame's width that fit it, at least one.
inline constexpr int kPixelSliceBytes = 256 * 1024;

struct PixelSlice {
    DWORD* pixels;  // rows * width 32-bit pixels; null when none
    int width;      // the widest part it can paint
    int rows;       // rows it paints at a time
};

// Makes the slice for parts up to `width` pixels wide, with as many rows as fit `bytes`
// (at least one): 1; 0 when the memory cannot be had (the slice is then empty). Frees
// what it held before.
int PixelSliceFit(PixelSlice* slice, int width, int bytes);
void PixelSliceFree(PixelSlice* slice);
// As PaintDIB of a 24-bit picture (BitmapPainter.h), unstretched: the part of width x
// height bottom-up frame bits (rows of RowStride(width, 4) bytes) from sourceX,
// sourceTop (counted from the picture's top), partWidth x partHeight, painted at destX,
// destY as 32-bit pixels. 1 when the drawing was issued; 0 when nothing was drawn: a
// null context or bits, an empty slice or one narrower than the part (paint it the
// 24-bit way then).
int PaintThroughSlice(PixelSlice* slice, HDC dc, const BYTE* bits, int width, int height, int destX,
                      int destY, int partWidth, int partHeight, int sourceX, int sourceTop);
