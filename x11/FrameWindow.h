// The frame bits in a block twice the frame's height, so that a step need not move the
// frame's rows. The core's step moves every row of the frame up in memory and reads the
// new strip into the first rows; here the frame's start moves down by the strip instead,
// and the core's step reads the strip there (as a step of a frame as high as the strip,
// which moves nothing). The rows above stay where they are and are, without a copy, the
// frame's upper rows:
//
//   block row  2h-1 ┐                          ┐
//              ...  │ frame before the step    │ frame after the step: its old rows
//              h    ┘ (start = row h)          │ 0 .. h-1-r, now rows r .. h-1
//              h-r    the new strip ──────────►┘ start = row h-r, rows 0 .. r-1
//              ...
//              0      room for further steps
//
// When the start would pass row 0, the frame is copied back to the top of the block
// once: one copy of the frame every h/r steps instead of one every step. The bits at the
// start are exactly the frame bits the core's step gives, and every user of frame bits
// (the capture, the painter) takes them as such.
#pragma once

#include "platform/Platform.h"
#include "core/DriveStream.h"

struct FrameWindow {
    BYTE* block;  // 2 x height rows of the frame's stride
    int width;
    int height;
    int start;  // the block row that is the frame's memory row 0
};

// A window for frame bits of width x height (each at least 1), filled white: 1, or 0 when
// the block cannot be had (the window is then empty).
int FrameWindowCreate(FrameWindow* window, int width, int height);
void FrameWindowFree(FrameWindow* window);
// The frame bits: height rows, bottom-up, as the core lays them out; null when empty.
BYTE* FrameWindowBits(const FrameWindow* window);
// One step of the core's scroll (min(Rows, height) rows from the stream): the stream to
// keep, null when its read failed and it was destroyed, as the core's step returns it.
DriveStream* FrameWindowStep(FrameWindow* window, DriveStream* stream);
