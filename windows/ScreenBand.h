// Snapshots of screen rectangles held in memory device contexts.
#pragma once

#include "platform/Platform.h"

struct ScreenBand {
    HDC memDC;          // holds the snapshot bitmap; null for an empty band
    HGDIOBJ oldBitmap;  // what memDC held before the snapshot was selected into it
    RECT rect;          // captured rectangle, screen coordinates, clipped to the screen
};

// Copies the screen inside rect (null: the whole virtual screen), clipped to the screen;
// returns the band's memDC, or null when the clipped rectangle is empty (the band is then
// cleared, and what it held before is NOT released: release it first).
HDC CaptureScreenBand(ScreenBand* band, const RECT* rect);
// Frees the snapshot; an empty band is fine. The fields are left as they were.
void ReleaseScreenBand(ScreenBand* band);
// Draws `source` (band coordinates; null: the whole band) at x, y; nothing for an empty
// band or an empty source.
void PaintScreenBand(const ScreenBand* band, HDC target, const RECT* source, int x, int y);
