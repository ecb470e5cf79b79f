// What the window shows of the frame, moved with a step of the frame bits.
#pragma once

#include "platform/Platform.h"

// Moves what the window shows in `frame` up by `rows` rows (at most its height) and
// invalidates the strip that came free at the bottom, so that only the new rows are
// painted. Nothing for no rows or an empty frame.
void ScrollShownFrame(HWND window, RECT frame, int rows);
