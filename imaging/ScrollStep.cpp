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
    // The window system moves what is already shown inside the frame up by rows pixels;
    // the top rows leave the frame and, clipped to it, are not drawn. Clipping to the
    // frame rather than to its top keep rows matters under Wine: there the scrolled source
    // is clipped too, and a clip of keep rows would count the last rows of it as
    // uncovered and have them repainted as well, twice the strip. With the frame as the
    // clip, Windows and Wine alike leave the new strip as the only part to paint; it is
    // not erased first because the paint covers all of it.
    ScrollWindow(window, 0, -rows, &frame, &frame);
    RECT strip = {frame.left, frame.top + keep, frame.right, frame.bottom};
    InvalidateRect(window, &strip, FALSE);
    return stream;
}
