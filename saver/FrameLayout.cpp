/*
 * Centres a frame sized in percent of the client area, at least 1 by 1, and derives the bands
 * around it.
 */
#include "saver/FrameLayout.h"

RECT LayoutFrameRect(int clientWidth, int clientHeight, int widthPercent, int heightPercent) {
    int w = clientWidth * widthPercent / 100;
    int h = clientHeight * heightPercent / 100;
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    // C++ division truncates toward zero, so a 0-wide client gives left 0, not -1.
    int left = (clientWidth - w) / 2;
    int top = (clientHeight - h) / 2;
    RECT frame = {left, top, left + w, top + h};
    return frame;
}

// `frame` is relative to the top left corner of `s`. The side bands run full height and the others
// full width, so they overlap in the corners.
BandRects LayoutBandRects(const RECT& s, const RECT& frame) {
    BandRects bands;
    bands.left = {s.left, s.top, s.left + frame.left, s.bottom};
    bands.right = {s.left + frame.right, s.top, s.right, s.bottom};
    bands.top = {s.left, s.top, s.right, s.top + frame.top};
    bands.bottom = {s.left, s.top + frame.bottom, s.right, s.bottom};
    return bands;
}
