#include "imaging/ScrollStep.h"

DriveStream* ScrollStep(HWND window, DriveStream* stream, BYTE* bits, RECT frame) {
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    stream = ScrollFrameBits(stream, bits, width, height);
    if (!stream || !bits || width <= 0 || height <= 0) {
        return stream;
    }
    int rows = ScrollStepRows(height);
    int keep = height - rows;
    // The window system moves what is already shown inside the frame up by rows pixels.
    // Clipped to the top keep rows, the move neither draws into the new strip nor counts
    // any of the frame as uncovered, so the strip is the only part left to paint; it is
    // not erased first because the paint covers all of it.
    RECT clip = {frame.left, frame.top, frame.right, frame.top + keep};
    ScrollWindow(window, 0, -rows, &frame, &clip);
    RECT strip = {frame.left, frame.top + keep, frame.right, frame.bottom};
    InvalidateRect(window, &strip, FALSE);
    return stream;
}
