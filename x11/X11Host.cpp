// The Linux program's host: the command line, the settings, the mode's window, and the
// loop that turns time and input into the saver's steps, holds, captures and its end.
// Standalone, it behaves as the Windows saver full screen: P holds the picture for 30 s,
// R resumes, C during a hold writes the capture, and any other key, a button or a
// pointer move of more than a few pixels ends it with status 0. In the framework's modes
// input is not read; the framework ends the program with a signal.
#include "platform/native/NativeDrives.h"
#include "windows/SaverState.h"
#include "core/DriveStream.h"
#include "x11/SaverOptions.h"
#include "x11/X11Errors.h"
#include "x11/X11Picture.h"
#include "x11/X11Saver.h"
#include "x11/X11Settings.h"
#include "x11/X11Window.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

X11SaverRecord X11Saver;

namespace {

// The drive letter the folder is served as: the core reads a drive, the native layer
// serves the folder under this letter.
const char kFolderDrive = 'V';
const int kHoldMs = 30000;
// A pointer that moves no further than this from where it was at the start is not the
// user's (the same slack as the Windows host's).
const int kPointerSlack = 4;
// How often a running desktop grab is looked at.
const int kGrabPollMs = 20;

const int kStatusBadInput = 2;

timespec Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

timespec Later(timespec from, int ms) {
    from.tv_sec += ms / 1000;
    from.tv_nsec += (long)(ms % 1000) * 1000000L;
    if (from.tv_nsec >= 1000000000L) {
        from.tv_sec++;
        from.tv_nsec -= 1000000000L;
    }
    return from;
}

bool Reached(const timespec& now, const timespec& when) {
    return now.tv_sec > when.tv_sec || (now.tv_sec == when.tv_sec && now.tv_nsec >= when.tv_nsec);
}

int MsUntil(const timespec& now, const timespec& when) {
    if (Reached(now, when)) {
        return 0;
    }
    long long ms = (long long)(when.tv_sec - now.tv_sec) * 1000 + (when.tv_nsec - now.tv_nsec) / 1000000;
    return (int)(ms + 1);
}

void Hold() {
    X11Saver.holding = true;
    X11Saver.holdEnd = Later(Now(), kHoldMs);
}

void Resume() {
    X11Saver.holding = false;
    X11Saver.nextStep = Later(Now(), SaverState.Delay);
}

void OnKey(XKeyEvent* event) {
    X11SaverRecord& x = X11Saver;
    KeySym key = XLookupKeysym(event, 0);
    if (key == XK_p) {
        Hold();  // also during a hold: the 30 seconds start again
    } else if (key == XK_r && x.holding) {
        Resume();
    } else if (key == XK_c && x.holding) {
        CapturePicture();  // a capture that cannot be written is not told: the hold goes on
    } else {
        x.exitStatus = 0;
    }
}

void OnMotion(const XMotionEvent& event) {
    X11SaverRecord& x = X11Saver;
    if (!x.pointerKnown) {
        x.pointerX = event.x_root;
        x.pointerY = event.y_root;
        x.pointerKnown = true;
        return;
    }
    int dx = event.x_root - x.pointerX;
    int dy = event.y_root - x.pointerY;
    if (dx > kPointerSlack || dx < -kPointerSlack || dy > kPointerSlack || dy < -kPointerSlack) {
        x.exitStatus = 0;
    }
}

// Exposed areas come as a run of rectangles; they are drawn as one when the run ends.
struct Exposed {
    bool any;
    int left;
    int top;
    int right;
    int bottom;
};

void AddExposed(Exposed* exposed, int x, int y, int width, int height, int count) {
    if (!exposed->any) {
        *exposed = {true, x, y, x + width, y + height};
    } else {
        exposed->left = x < exposed->left ? x : exposed->left;
        exposed->top = y < exposed->top ? y : exposed->top;
        exposed->right = x + width > exposed->right ? x + width : exposed->right;
        exposed->bottom = y + height > exposed->bottom ? y + height : exposed->bottom;
    }
    if (count == 0) {
        PaintPicture(exposed->left, exposed->top, exposed->right - exposed->left,
                     exposed->bottom - exposed->top);
        exposed->any = false;
    }
}

void OnEvent(XEvent* event, Exposed* exposed) {
    X11SaverRecord& x = X11Saver;
    if (StripImageCompleted(&x.strip, *event)) {
        return;
    }
    bool standalone = x.mode == SaverStandalone;
    switch (event->type) {
        case Expose:
            AddExposed(exposed, event->xexpose.x, event->xexpose.y, event->xexpose.width,
                       event->xexpose.height, event->xexpose.count);
            break;
        case GraphicsExpose:
            // The part of a step's copy whose source was covered: drawn from the frame bits.
            AddExposed(exposed, event->xgraphicsexpose.x, event->xgraphicsexpose.y,
                       event->xgraphicsexpose.width, event->xgraphicsexpose.height,
                       event->xgraphicsexpose.count);
            break;
        case ConfigureNotify:
            if (event->xconfigure.window == x.window &&
                (event->xconfigure.width != x.width || event->xconfigure.height != x.height)) {
                x.width = event->xconfigure.width;
                x.height = event->xconfigure.height;
                if (!standalone) {
                    StartFrameworkDesktop();
                }
                SetupPicture();
            }
            break;
        case DestroyNotify:
            if (event->xdestroywindow.window == x.window) {
                x.window = 0;
                x.exitStatus = 0;
            }
            break;
        case KeyPress:
            if (standalone) OnKey(&event->xkey);
            break;
        case ButtonPress:
            if (standalone) x.exitStatus = 0;
            break;
        case MotionNotify:
            if (standalone) OnMotion(event->xmotion);
            break;
        default:
            break;
    }
}

// The framework's helper has drawn the desktop: show it around the frame. A helper that
// failed (or is not installed) leaves black.
void CheckDesktopGrab() {
    X11SaverRecord& x = X11Saver;
    int status = 0;
    if (x.desktopGrab > 0 && waitpid(x.desktopGrab, &status, WNOHANG) == x.desktopGrab) {
        x.desktopGrab = 0;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            XFreePixmap(x.display, x.desktop);
            x.desktop = None;
        }
        PaintPicture(0, 0, x.width, x.height);
    }
}

// A window that went away under us (a preview closed) ends the saver like a close.
void CheckWindowGone(unsigned long errorsBefore) {
    X11SaverRecord& x = X11Saver;
    if (X11ErrorCount() != errorsBefore && X11LastErrorResource() == x.window &&
        (X11LastErrorCode() == BadWindow || X11LastErrorCode() == BadDrawable)) {
        x.exitStatus = 0;
    }
}

// One read of the connection per wake-up, and none when nothing came: the loop runs up to
// 200 times a second, and every read that finds nothing is a system call for nothing.
void Run() {
    X11SaverRecord& x = X11Saver;
    Display* display = x.display;
    Exposed exposed = {};
    x.nextStep = Later(Now(), SaverState.Delay);
    bool readable = true;
    while (x.exitStatus < 0) {
        unsigned long errors = X11ErrorCount();
        if (readable) {
            XEventsQueued(display, QueuedAfterReading);
        }
        while (x.exitStatus < 0 && QLength(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            OnEvent(&event, &exposed);
        }
        if (x.exitStatus >= 0) {
            break;
        }
        timespec now = Now();
        if (x.holding && Reached(now, x.holdEnd)) {
            // The hold runs out: stepping again, with one step at once.
            x.holding = false;
            StepPicture();
            x.nextStep = Later(now, SaverState.Delay);
        }
        if (!x.holding && Reached(now, x.nextStep)) {
            StepPicture();
            // Steps do not pile up behind a slow one: the next is a delay after this one
            // was due, or now when that has passed too.
            x.nextStep = Later(x.nextStep, SaverState.Delay);
            if (Reached(now, x.nextStep)) {
                x.nextStep = now;
            }
        }
        CheckDesktopGrab();
        XFlush(display);
        CheckWindowGone(errors);
        // A wait for a put's completion may have queued events meanwhile.
        readable = false;
        if (x.exitStatus >= 0 || QLength(display) > 0) {
            continue;
        }
        now = Now();
        int timeout = MsUntil(now, x.holding ? x.holdEnd : x.nextStep);
        if (x.desktopGrab > 0 && timeout > kGrabPollMs) {
            timeout = kGrabPollMs;
        }
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        readable = poll(&connection, 1, timeout) > 0;
    }
}

int Fail(const std::string& message) {
    fprintf(stderr, "vellomar: %s\n", message.c_str());
    return kStatusBadInput;
}

}  // namespace

int main(int argc, char** argv) {
    SaverOptions options;
    std::string error;
    if (ParseSaverOptions(argc, argv, &options, &error) < 0) {
        return Fail(error + "\nTry 'vellomar -help'.");
    }
    if (options.help) {
        fputs(kSaverUsage, stdout);
        return 0;
    }
    X11Settings settings;
    LoadX11Settings(options, &settings);
    if (!NativeServeFolder(kFolderDrive, settings.folder.c_str())) {
        return Fail("there is no folder '" + settings.folder + "'");
    }
    SaverStateRecord& s = SaverState;
    s.Delay = settings.saver.Delay;
    s.Rows = settings.saver.Rows;
    s.Drive = kFolderDrive;
    s.Width = settings.saver.Width;
    s.Height = settings.saver.Height;
    s.setUp = 1;

    X11SaverRecord& x = X11Saver;
    x.exitStatus = -1;
    x.capturePath = settings.capture;
    x.display = XOpenDisplay(nullptr);
    if (!x.display) {
        const char* name = getenv("DISPLAY");
        return Fail(std::string("cannot open the display '") + (name ? name : "") + "'");
    }
    InstallQuietErrorHandlers();
    if (OpenSaverWindow(options, &error) < 0) {
        XCloseDisplay(x.display);
        return Fail(error);
    }
    // As on Windows, a display that cannot show the colours never has its files read.
    if (PictureShowsFrame()) {
        s.stream = DriveStreamCreate(s.Drive);
    }
    SetupPicture();
    Run();
    FreePicture();
    CloseSaverWindow();
    XCloseDisplay(x.display);
    return x.exitStatus;
}
