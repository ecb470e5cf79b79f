// One scroll step: the frame moves up by min(Rows, height) rows and the freed rows at the
// bottom are filled from the stream. ScrollFrameBits works in memory only; ScrollStep also
// moves what the window shows and invalidates the new strip.
#pragma once

#include "platform/Platform.h"
#include "stream/DriveStream.h"

// Both return the stream to keep: the same one, or null when its read failed, in which
// case the stream has been DESTROYED (the caller stores the result over its pointer).
// With no stream or no bits they change nothing.
DriveStream* ScrollFrameBits(DriveStream* stream, BYTE* bits, int width, int height);
DriveStream* ScrollStep(HWND window, DriveStream* stream, BYTE* bits, RECT frame);

// Rows that one step moves for a frame of the given height: min(Rows, height), with a
// Rows below 1 taken as 1.
int ScrollStepRows(int height);
