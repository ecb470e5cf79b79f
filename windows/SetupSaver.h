// Lays the running saver out for its window's current client size.
#pragma once

#include "platform/Platform.h"

// The first time: settings, colour depth and stream (none at 8 bits or less). Every time:
// frame rect, bands, fresh white frame bits and one step. Nothing to report: whatever
// failed (no stream, no bits) leaves the saver showing less.
void SetupSaver(HWND window);
