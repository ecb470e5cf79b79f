#include "core/ScrollFrameBits.h"

#include "core/FrameBits.h"

#include <string.h>

int ScrollStepRows(int rows, int height) {
    // Rows is at least 1 once the settings are loaded; a smaller value is taken as 1
    // rather than let keep exceed the height and the move run past the frame bits.
    if (rows < 1) rows = 1;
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
//
// As a ring (memory row `base` holds the picture's bottom row, the rows above it follow
// upward and wrap round to memory row 0), a step moves only the base: the r rows that
// drop out at the top are the r memory rows just below the base, and the new bytes go
// there, at most two reads when they wrap past the last memory row.
//
//   memory row  before (base b)      after (base b - r)
//   b+1 ...     rows above bottom    unchanged
//   b           bottom row           the row above the new bottom rows
//   b-1 ...     top rows (dropping)  new bytes, the first ones at memory row b - r
//
// A whole frame moved per step is a memmove of megabytes; the ring moves nothing.
DriveStream* ScrollFrameBits(DriveStream* stream, BYTE* bits, int width, int height, int rowsSetting,
                             int* ringBase) {
    if (!bits || !stream || width <= 0 || height <= 0) {
        return stream;
    }
    int stride = RowStride(width, 4);
    int rows = ScrollStepRows(rowsSetting, height);
    if (ringBase) {
        int base = ((*ringBase - rows) % height + height) % height;
        *ringBase = base;
        int first = rows < height - base ? rows : height - base;
        if (DriveStreamRead(stream, bits + (size_t)base * stride, stride * first) < 1 ||
            (rows > first && DriveStreamRead(stream, bits, stride * (rows - first)) < 1)) {
            return DriveStreamDestroy(stream);
        }
        return stream;
    }
    int keep = height - rows;
    if (keep > 0) {
        memmove(bits + (size_t)rows * stride, bits, (size_t)keep * stride);
    }
    if (DriveStreamRead(stream, bits, stride * rows) < 1) {
        return DriveStreamDestroy(stream);
    }
    return stream;
}
