// Where the frame belongs on a screen of several monitors. A window over the whole screen
// spans every monitor, and the frame is centred on the primary one, as on Windows; the
// framework covers each monitor with a window of its own, which then lies on one monitor.
#pragma once

#include "platform/Platform.h"

#include <X11/Xlib.h>

// The part of `window`'s client area that the frame is centred in, in window coordinates
// (the core's layout rules): the primary monitor where the window covers it, else the
// whole window. `preview`: a window named on the command line, laid out over its whole
// area. A server without RandR 1.5 monitors counts as one monitor, the whole screen.
RECT X11LayoutArea(Display* display, Window window, int width, int height, bool preview);
