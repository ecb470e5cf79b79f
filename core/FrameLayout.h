// Where the frame and the four desktop bands go for a client area of a given size.
#pragma once

#include "platform/Platform.h"

// The frame rect, in client coordinates, for a client area of clientWidth x clientHeight
// and the Width and Height settings in percent: at least 1 x 1, centred, an odd leftover
// pixel to the right and below.
RECT LayoutFrameRect(int clientWidth, int clientHeight, int widthPercent, int heightPercent);

// The part of the client area that the frame is centred in, in client coordinates. A
// full-screen window spans every monitor, and its frame belongs on the primary one:
// `primaryOnScreen` where it lies within the client area (or the whole client area when
// the window does not reach the primary monitor). A child window, the preview, is laid
// out over its whole client area.
RECT LayoutArea(const RECT& clientOnScreen, const RECT& primaryOnScreen, bool child);
// The frame rect for LayoutFrameRect's rules applied to `area` (client coordinates).
RECT LayoutFrameRectIn(const RECT& area, int widthPercent, int heightPercent);

// The common part of `a` and `b` in `out`: true, or false when they share no pixel (also
// when they only touch).
bool ClipRect(const RECT& a, const RECT& b, RECT* out);

struct BandRects {
    RECT left;    // full client height, left of the frame
    RECT right;   // full client height, right of the frame
    RECT top;     // full client width, above the frame
    RECT bottom;  // full client width, below the frame
};

// The screen rectangles of the four bands, from the client area's screen rectangle and
// the frame rect in client coordinates: together they cover the whole client area outside
// the frame, also where the frame lies on one monitor of several. The corners are
// covered twice.
BandRects LayoutBandRects(const RECT& clientOnScreen, const RECT& frame);
