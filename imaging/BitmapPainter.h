// Paints rectangles of device-independent bitmaps into device contexts.
#pragma once

#include "platform/Platform.h"

// Source and destination sizes are given separately, so the two may differ; depth, colours and
// count describe the bitmap in place of a header.
int PaintDIB(HDC dc, int depth, const DWORD* colours, int count, const BYTE* bits, int width,
             int height, int destX, int destY, int destWidth, int destHeight, int sourceX,
             int sourceTop, int sourceWidth, int sourceHeight);
HPALETTE CreateDIBPalette(const DWORD* colours, int count);
void FillPalette(BITMAPINFOHEADER* header, const DWORD* colours);
// Takes the bitmap's description from a header instead.
int PaintPackedDIB(HDC dc, const BITMAPINFOHEADER* header, const BYTE* bits, int destX, int destY,
                   int destWidth, int destHeight, int sourceX, int sourceTop, int sourceWidth,
                   int sourceHeight);
