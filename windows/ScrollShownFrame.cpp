#include "windows/ScrollShownFrame.h"

void ScrollShownFrame(HWND window, RECT frame, int rows) {
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    if (width <= 0 || height <= 0 || rows <= 0) {
        return;
    }
    if (rows > height) rows = height;
    int keep = height - rows;
    // What is already shown in the frame's lower keep rows is copied up by rows pixels on
    // the window's own device context; nothing outside the frame's top keep rows changes.
    // Then only the new strip is marked for painting, without an erase, since the paint
    // covers all of it.
    //
    // A plain copy rather than a window scroll: under Wine a window scroll (ScrollWindow,
    // or ScrollWindowEx with SW_INVALIDATE) blocks for good in a preview child whose
    // parent belongs to another process, a scroll that invalidates nothing leaves moved
    // pixels unflushed on the screen, and one given no place to report the uncovered area
    // invalidates the whole window. Nothing covers a saver window, so the window scroll's
    // care for hidden parts buys nothing here.
    if (keep > 0) {
        HDC dc = GetDC(window);
        BitBlt(dc, frame.left, frame.top, width, keep, dc, frame.left, frame.top + rows, SRCCOPY);
        ReleaseDC(window, dc);
    }
    RECT strip = {frame.left, frame.top + keep, frame.right, frame.bottom};
    InvalidateRect(window, &strip, FALSE);
}
