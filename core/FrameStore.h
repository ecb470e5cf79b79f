// The frame bits of a running saver, kept as a ring of rows so that a step moves no row
// in memory: every front end steps, paints and captures the picture through this record.
//
//   memory row  holds picture row (0 = bottom)
//   base        0
//   base + 1    1
//   ...         (wraps round to memory row 0 after height - 1)
//   base - 1    height - 1, the top row
//
// On the screen, from the top, the frame shows memory rows base-1 down to 0 and then
// height-1 down to base: two bottom-up pieces.
#pragma once

#include "core/StreamReader.h"
#include "platform/Platform.h"

struct FrameStore {
    BYTE* bits;     // height rows of RowStride(width, 4) bytes; null when empty
    int width;
    int height;
    int base;       // memory row of the picture's bottom row
    // Top rows of the picture that are still white, none of the stream's bytes in them
    // yet. Their memory need not hold white: the front ends paint them white, and an
    // unroll writes them white.
    int whiteRows;
};

// Frame bits of width x height whose picture is all white (whiteRows = height): 1; 0 when
// the block cannot be had (the store is then empty: no bits, and painting and stepping
// show nothing of it). Frees what the store held before.
int FrameStoreCreate(FrameStore* store, int width, int height);
void FrameStoreFree(FrameStore* store);
// The memory row that is picture row `top` counted from the top (0 .. height-1): the
// bottom-up row of RowStride(width, 4) bytes that the screen shows there, for a row below
// the white rows.
const BYTE* FrameStoreRowFromTop(const FrameStore* store, int top);
// One step of `rows` (the Rows setting) taken from the reader: the rows moved when the
// reader had the whole strip ready; 0 when it had not (or there are no bits), and then
// nothing changed: the step is the same one at a later tick. The caller is the reader's
// one taker.
int FrameStoreTake(FrameStore* store, StreamReader* reader, int rows);
// A whole new picture: `full` (frame-sized bottom-up bits, a heap block) takes the place
// of the bits, which are returned for the caller to reuse or free.
BYTE* FrameStoreSwapBits(FrameStore* store, BYTE* full);
// Turns the ring into plain bottom-up frame bits (base 0), the picture unchanged and its
// white rows white in memory: what a capture file holds.
void FrameStoreUnroll(FrameStore* store);
