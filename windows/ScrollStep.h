// One scroll step: the frame moves up by min(Rows, height) rows and the freed rows at the
// bottom are filled from the stream. ScrollFrameBits works in memory only; ScrollStep also
// moves what the window shows and invalidates the new strip.
#pragma once

#include "platform/Platform.h"
#include "core/DriveStream.h"

// Both return the stream to keep: the same one, or null when its read failed, in which
// case the stream has been DESTROYED (the caller stores the result over its pointer).
// With no stream or no bits they change nothing.
//
// With `ringBase` the frame bits are a ring of rows (see FrameRingRow in FrameBits.h):
// nothing is moved in memory, the new rows take the places of those that drop out, and
// *ringBase moves to the new bottom row. The stream is read exactly as without it.
DriveStream* ScrollFrameBits(DriveStream* stream, BYTE* bits, int width, int height,
                             int* ringBase = nullptr);
DriveStream* ScrollStep(HWND window, DriveStream* stream, BYTE* bits, RECT frame,
                        int* ringBase = nullptr);

// Rows that one step moves for a frame of the given height: min(Rows, height), with a
// Rows below 1 taken as 1.
int ScrollStepRows(int height);
