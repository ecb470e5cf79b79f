/*
 * Works out where a frame sits in a client area and which bands surround it. Everything is plain
 * integer arithmetic on half-open rectangles, with no state kept between calls.
 */
#include "core/FrameLayout.h"

RECT LayoutFrameRect(int clientWidth, int clientHeight, int widthPercent, int heightPercent) {
    // Both divisions round down for positive sizes: a client 801 wide at 50 percent gives w 400
    // and left 200, so the odd pixels end up on the right.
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

RECT LayoutArea(const RECT& clientOnScreen, const RECT& primaryOnScreen, bool child) {
    RECT client = {0, 0, clientOnScreen.right - clientOnScreen.left,
                   clientOnScreen.bottom - clientOnScreen.top};
    if (child) {
        return client;
    }
    // Moved into client coordinates: for a client from -1920 to 1920 on screen and a primary from
    // 0 to 1920, the area runs from 1920 to 3840.
    RECT primary = {primaryOnScreen.left - clientOnScreen.left,
                    primaryOnScreen.top - clientOnScreen.top,
                    primaryOnScreen.right - clientOnScreen.left,
                    primaryOnScreen.bottom - clientOnScreen.top};
    RECT area = {primary.left > client.left ? primary.left : client.left,
                 primary.top > client.top ? primary.top : client.top,
                 primary.right < client.right ? primary.right : client.right,
                 primary.bottom < client.bottom ? primary.bottom : client.bottom};
    // With no overlap, or edges that only touch, the whole client is used rather than an empty
    // area.
    if (area.right <= area.left || area.bottom <= area.top) {
        return client;
    }
    return area;
}

RECT LayoutFrameRectIn(const RECT& area, int widthPercent, int heightPercent) {
    RECT frame = LayoutFrameRect(area.right - area.left, area.bottom - area.top, widthPercent,
                                 heightPercent);
    frame.left += area.left;
    frame.right += area.left;
    frame.top += area.top;
    frame.bottom += area.top;
    return frame;
}

// `frame` is relative to the top left corner of `s`, not to the origin `s` uses. The side bands
// take the full height and the other two the full width, so they overlap in the corners.
BandRects LayoutBandRects(const RECT& s, const RECT& frame) {
    BandRects bands;
    bands.left = {s.left, s.top, s.left + frame.left, s.bottom};
    bands.right = {s.left + frame.right, s.top, s.right, s.bottom};
    bands.top = {s.left, s.top, s.right, s.top + frame.top};
    bands.bottom = {s.left, s.top + frame.bottom, s.right, s.bottom};
    return bands;
}

// `out` is written even when the result is false, and may then be inverted. It may be `a` or `b`
// itself, since each edge depends only on the same edge of the inputs.
bool ClipRect(const RECT& a, const RECT& b, RECT* out) {
    out->left = a.left > b.left ? a.left : b.left;
    out->top = a.top > b.top ? a.top : b.top;
    out->right = a.right < b.right ? a.right : b.right;
    out->bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    return out->left < out->right && out->top < out->bottom;
}
