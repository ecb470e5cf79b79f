// The one record of the running Linux saver: the core's saver model (settings, stream,
// frame bits, frame rect, colour depth, the running timer) and the X side of it.
#pragma once

#include "linux/PixelFormat.h"
#include "linux/SaverHost.h"
#include "linux/SaverOptions.h"
#include "linux/TextFont.h"
#include "x11/ImageSlices.h"

#include <X11/Xlib.h>

#include <string>

#include <sys/types.h>

// Exposed areas come as a run of rectangles; they are drawn as one when the run ends.
struct X11Exposed {
    bool any;
    int left;
    int top;
    int right;
    int bottom;
};

// The host's record first (the model, the options, the folder, the timers, the pointer's
// start and the end), then the X side.
struct X11SaverRecord : LinuxSaverHost {
    Display* display;
    SaverMode mode;
    Window window;  // where the picture is drawn: ours standalone and with -window, else
                    // the framework's
    Atom deleteWindow;  // WM_DELETE_WINDOW, with -window
    Visual* visual;
    int depth;
    int width;   // the window's size
    int height;
    GC gc;
    PixelFormat format;
    ImageSlices imageSlices;
    // The frozen desktop, window-sized in window coordinates; None: black around the frame.
    Pixmap desktop;
    pid_t desktopGrab;  // the framework's helper while it draws on `desktop`, else 0
    XFontStruct* font;  // for the frame rate, loaded when first drawn
    TextFont textFont;  // for the messages, opened when first drawn

    // The loop's wake-up: whether the connection was found readable, the count of the
    // server's errors when it began, and the run of exposed areas not drawn yet.
    bool readable;
    unsigned long errorsBefore;
    X11Exposed exposed;
};

extern X11SaverRecord X11Saver;
