// One scroll step on the window: the frame bits move up by min(Rows, height) rows and are
// refilled from the stream (ScrollFrameBits), and what the window shows moves with them,
// only the new strip being invalidated.
#pragma once

#include "core/DriveStream.h"
#include "platform/Platform.h"

// ScrollFrameBits (same arguments and result), then ScrollShownFrame when the stream is
// still there and there are bits.
DriveStream* ScrollStep(HWND window, DriveStream* stream, BYTE* bits, RECT frame, int rows,
                        int* ringBase = nullptr);
// Moves what the window shows in `frame` up by `rows` rows (at most its height) and
// invalidates the strip that came free at the bottom.
void ScrollShownFrame(HWND window, RECT frame, int rows);
