// Paints rectangles of device-independent bitmaps into device contexts.
#pragma once

#include "platform/Platform.h"

// 1 when the drawing was issued, 0 for a null device context or null bits (nothing is
// drawn); the drawing call's own result is not looked at. Rows of `sourceTop` count from
// the picture's top row.
int PaintDIB(HDC dc, int depth, const DWORD* colours, int count, const BYTE* bits, int width,
             int height, int destX, int destY, int destWidth, int destHeight, int sourceX,
             int sourceTop, int sourceWidth, int sourceHeight);
// A palette of the colours, or null for none, no count, or a failure.
HPALETTE CreateDIBPalette(const DWORD* colours, int count);
// Writes 256 entries behind a header of 8 bits or fewer: the colours, or a grey ramp.
void FillPalette(BITMAPINFOHEADER* header, const DWORD* colours);
// PaintDIB of a header followed by its colour table: what PaintDIB returns.
int PaintPackedDIB(HDC dc, const BITMAPINFOHEADER* header, const BYTE* bits, int destX, int destY,
                   int destWidth, int destHeight, int sourceX, int sourceTop, int sourceWidth,
                   int sourceHeight);
