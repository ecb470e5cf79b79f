// Frame rows as 32-bit pixels: what a 32-bit display holds, so that the system only
// copies them instead of converting 24-bit rows itself (which, on a whole frame, costs
// the system a fresh frame-sized buffer at every paint).
#pragma once

#include "platform/Platform.h"

// Writes `count` pixels of a frame row (3 bytes each: blue, green, red) as 32-bit pixels
// 0x00RRGGBB, the layout of a 32-bit DIB. Reads exactly 3 * count bytes of `row` and
// writes exactly `count` pixels; nothing for a count of 0 or less.
void FrameRowToPixels32(const BYTE* row, int count, DWORD* pixels);
