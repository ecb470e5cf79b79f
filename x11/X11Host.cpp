// The X11 program's display: the command line's mode and window, and its part of the
// host's loop (linux/SaverHost.h): the connection's events read, standalone its keys,
// pointer and buttons handed to the host, its picture drawn, and its sleep on the
// connection. In the framework's modes, and in -window's ordinary window as in the
// framework's programs, input is not read (a window closed by the user ends it); the
// framework ends the program with a signal, which here too takes the window down first
// (EndSignals.h).
#include "linux/EndSignals.h"
#include "linux/QuotedText.h"
#include "linux/SaverHost.h"
#include "linux/SaverLaunch.h"
#include "linux/SaverOptions.h"
#include "x11/X11Errors.h"
#include "x11/X11Main.h"
#include "x11/X11Picture.h"
#include "x11/X11Saver.h"
#include "x11/X11Window.h"

#include <X11/Xlib.h>

#include <poll.h>
#include <stdlib.h>
#include <sys/wait.h>


X11SaverRecord X11Saver;

namespace {

// How often a running desktop grab is looked at.
const int kGrabPollMs = 20;

void OnMotion(const XMotionEvent& event) {
    LinuxSaverHostPointerAt(&X11Saver, event.x_root, event.y_root);
}

void AddExposed(X11Exposed* exposed, int x, int y, int width, int height, int count) {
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

void OnEvent(XEvent* event) {
    X11Exposed* exposed = &X11Saver.exposed;
    X11SaverRecord& x = X11Saver;
    if (ImageSlicesCompleted(&x.imageSlices, *event)) {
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
        case ClientMessage:
            // The window manager's close of our -window.
            if (x.mode == SaverOwnWindow && event->xclient.window == x.window && event->xclient.format == 32 &&
                (Atom)event->xclient.data.l[0] == x.deleteWindow) {
                LinuxSaverHostEnd(&x);
            }
            break;
        case DestroyNotify:
            if (event->xdestroywindow.window == x.window) {
                x.window = 0;
                LinuxSaverHostEnd(&x);
            }
            break;
        case KeyPress:
            // The key's first symbol, as the keyboard's first group names it: P, R and C
            // are the keys in those places whatever group is active.
            if (standalone) LinuxSaverHostKey(&x, (uint32_t)XLookupKeysym(&event->xkey, 0));
            break;
        case ButtonPress:
            if (standalone) LinuxSaverHostEnd(&x);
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
        LinuxSaverHostEnd(&x);
    }
}

// The display's part of the loop (SaverHost.h). One read of the connection per wake-up,
// and none when nothing came: the loop runs up to 200 times a second, and every read that
// finds nothing is a system call for nothing.
void Update(LinuxSaverHost*) {
    X11SaverRecord& x = X11Saver;
    x.errorsBefore = X11ErrorCount();
    if (x.readable) {
        XEventsQueued(x.display, QueuedAfterReading);
    }
    while (x.exitStatus < 0 && QLength(x.display) > 0) {
        XEvent event;
        XNextEvent(x.display, &event);
        OnEvent(&event);
    }
}

void DrawAll(LinuxSaverHost*) {
    X11SaverRecord& x = X11Saver;
    PaintPicture(0, 0, x.width, x.height);
}

void DrawSteps(LinuxSaverHost*) {
    StepPicture();
}

bool ShowsMessage(LinuxSaverHost*) {
    return PictureShowsMessage();
}

void Wait(LinuxSaverHost*, int timeout) {
    X11SaverRecord& x = X11Saver;
    CheckDesktopGrab();
    XFlush(x.display);
    CheckWindowGone(x.errorsBefore);
    // A wait for a put's completion may have queued events meanwhile.
    x.readable = false;
    if (x.exitStatus >= 0 || QLength(x.display) > 0) {
        return;
    }
    if (x.desktopGrab > 0 && (timeout < 0 || timeout > kGrabPollMs)) {
        timeout = kGrabPollMs;
    }
    x.readable = (LinuxSaverHostPoll(&x, ConnectionNumber(x.display), POLLIN, timeout) & POLLIN) != 0;
}

// The same end after a key and a signal: the reader is stopped (a thread blocked in a
// read ends once the read returns), the window and the grabs go, and the server drops
// what is left of ours with the connection.
void End(LinuxSaverHost*) {
    X11SaverRecord& x = X11Saver;
    FreePicture();
    CloseSaverWindow();
    XCloseDisplay(x.display);
}

const LinuxDisplayTable kX11Display = {Update, DrawAll, DrawSteps, ShowsMessage, Wait, End};

}  // namespace

int RunX11Saver(const SaverOptions& options) {
    X11SaverRecord& x = X11Saver;
    // Nothing of an earlier run in this process is kept.
    x = X11SaverRecord();
    // Under the framework a folder that cannot be read is told in the window, and the
    // program waits for the folder to come.
    LinuxLaunch launch;
    int status = LinuxSaverHostLaunch(&x, options, options.mode == SaverStandalone, &launch);
    if (status != 0) {
        return status;
    }
    x.readable = true;
    x.exposed = X11Exposed{};
    x.display = XOpenDisplay(options.display);
    if (!x.display) {
        const char* name = options.display ? options.display : getenv("DISPLAY");
        if (!name || !*name) {
            return FailLinuxSaver("no display is set (neither $WAYLAND_DISPLAY nor $DISPLAY)");
        }
        return FailLinuxSaver("cannot open the display " + QuotedText(name));
    }
    InstallQuietErrorHandlers();
    std::string error;
    if (OpenSaverWindow(options, &error) < 0) {
        XCloseDisplay(x.display);
        return FailLinuxSaver(error);
    }
    // The server answered: from here on a signal ends the program through the loop.
    EndSignalsWait();
    // As on Windows, a display that cannot show the colours never has its files read.
    LinuxSaverHostStartReader(&x, launch, x.model.colorDepth);
    SetupPicture();
    return LinuxSaverHostRun(&x, kX11Display);
}
