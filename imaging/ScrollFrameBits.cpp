#include "imaging/ScrollStep.h"

#include "imaging/FrameBits.h"
#include "saver/SaverState.h"

#include <string.h>

int ScrollStepRows(int height) {
    // Rows is at least 1 once the settings are loaded; a smaller value is taken as 1
    // rather than let keep exceed the height and the move run past the frame bits.
    int rows = SaverState.Rows < 1 ? 1 : SaverState.Rows;
    return rows < height ? rows : height;
}

// The frame bits are bottom-up: memory row 0 is the bottom row on the screen.
//
//   memory row  before          after a step of r rows
//   height-1    top row    ─┐   row height-1-r  (the top r rows drop out)
//   ...                     │   ...
//   r           ...         └─► row 0
//   r-1         ...             new bytes, stream order from memory row 0 upward
//   0           bottom row      new bytes (the first ones read)
//
// Moving the rows up is one overlapping copy towards higher addresses; memmove does it as
// if every source row were read before its destination is written, which is the same as
// copying row by row from the top down.
DriveStream* ScrollFrameBits(DriveStream* stream, BYTE* bits, int width, int height) {
    if (!bits || !stream || width <= 0 || height <= 0) {
        return stream;
    }
    int stride = RowStride(width, 4);
    int rows = ScrollStepRows(height);
    int keep = height - rows;
    if (keep > 0) {
        memmove(bits + (size_t)rows * stride, bits, (size_t)keep * stride);
    }
    if (DriveStreamRead(stream, bits, stride * rows) < 1) {
        return DriveStreamDestroy(stream);
    }
    return stream;
}
