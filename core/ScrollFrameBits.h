// One scroll step of the frame bits in memory: the picture moves up by min(rows, height)
// rows and the freed rows at the bottom are filled from the stream. What the screen shows
// is each front end's to move.
#pragma once

#include "core/DriveStream.h"
#include "platform/Platform.h"

// Returns the stream to keep: the same one, or null when its read failed, in which case
// the stream has been DESTROYED (the caller stores the result over its pointer). With no
// stream or no bits it changes nothing. `rows` is the Rows setting; ScrollStepRows says
// how many rows that moves.
//
// With `ringBase` the frame bits are a ring of rows (see FrameRingRow in FrameBits.h):
// nothing is moved in memory, the new rows take the places of those that drop out, and
// *ringBase moves to the new bottom row. The stream is read exactly as without it.
DriveStream* ScrollFrameBits(DriveStream* stream, BYTE* bits, int width, int height, int rows,
                             int* ringBase = nullptr);

// Rows that one step moves for a frame of the given height: min(rows, height), with a
// rows below 1 taken as 1.
int ScrollStepRows(int rows, int height);
