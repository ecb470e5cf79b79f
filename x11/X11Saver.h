// The one record of the running Linux saver: the core's saver model (settings, stream,
// frame bits, frame rect, colour depth, the running timer) and the X side of it.
#pragma once

#include "core/SaverDeadlines.h"
#include "core/SaverModel.h"
#include "linux/FolderWalk.h"
#include "linux/FpsMeter.h"
#include "linux/PixelFormat.h"
#include "linux/SaverOptions.h"
#include "linux/TextFont.h"
#include "x11/ImageSlices.h"

#include <X11/Xlib.h>

#include <string>

#include <sys/types.h>

struct X11SaverRecord {
    SaverModel model;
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
    bool showFps;       // -fps: the meter's lines in the lower left corner
    FpsMeter fps;
    std::string capturePath;
    // The model's source, on the heap and never freed: the reader's thread reads it (the
    // folder's name at every walk) for as long as it runs, and a thread blocked in a
    // read of a folder that does not answer runs on past the end of main and through the
    // static destructors.
    FolderSource* folder;
    // Why the folder cannot be read, or what of it the reader cannot get, while that
    // lasts: shown in the window instead of the picture. Empty once it can be read (also
    // while it holds no file to show).
    std::string folderProblem;

    SaverDeadlines deadlines;  // the model's timers, on the loop's clock

    // Standalone: where the pointer stood when the saver started.
    int pointerX;
    int pointerY;
    bool pointerKnown;
    int exitStatus;  // -1 while the saver runs
    int endSignal;   // the signal that ended it (EndSignals.h), or 0
};

extern X11SaverRecord X11Saver;
