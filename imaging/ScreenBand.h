// Snapshots of screen rectangles held in memory device contexts.
#pragma once

#include "platform/Platform.h"

struct ScreenBand {
    HDC memDC;          // holds the snapshot bitmap; null for an empty band
    HGDIOBJ oldBitmap;  // what memDC held before the snapshot was selected into it
    RECT rect;          // captured rectangle, screen coordinates, clipped to the screen
};

HDC CaptureScreenBand(ScreenBand* band, const RECT* rect);
void ReleaseScreenBand(ScreenBand* band);
void PaintScreenBand(const ScreenBand* band, HDC target, const RECT* source, int x, int y);
