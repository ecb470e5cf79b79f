// The Linux program's host: the command line, the settings, the mode's window, and the
// loop that turns time and input into the saver's steps, holds, captures and its end.
// Standalone, it behaves as the Windows saver full screen: P holds the picture for 30 s,
// R resumes, C during a hold writes the capture, and any other key, a button or a
// pointer move of more than a few pixels ends it with status 0. In the framework's modes,
// and in -window's ordinary window as in the framework's programs, input is not read (a
// window closed by the user ends it); the framework ends the program with a signal, which here too takes
// the window down first (EndSignals.h). The loop never touches the folder: the reader's
// thread alone does, and the loop only asks the model how it goes.
#include "core/SaverDeadlines.h"
#include "core/SaverInput.h"
#include "core/SaverModel.h"
#include "core/SaverSchedule.h"
#include "linux/EndSignals.h"
#include "linux/FolderCheck.h"
#include "linux/QuotedText.h"
#include "linux/SaverLaunch.h"
#include "linux/SaverOptions.h"
#include "x11/X11Errors.h"
#include "x11/X11Main.h"
#include "x11/X11Picture.h"
#include "x11/X11Saver.h"
#include "x11/X11Window.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>


X11SaverRecord X11Saver;

namespace {

// How often a running desktop grab is looked at.
const int kGrabPollMs = 20;
// How long, at most, the loop sleeps before it asks again whether the folder can be read.
const int kFolderLookMs = 1000;
// A poll's timeout of at most `most` milliseconds (-1 waits without end).
int AtMost(int timeout, int most) {
    return timeout < 0 || timeout > most ? most : timeout;
}

// The model's timers are the loop's deadlines: the one started decides what the loop
// waits for.
void StartTimer(SaverTimerStart start) {
    X11SaverRecord& x = X11Saver;
    SaverDeadlinesStart(&x.deadlines, &x.model, start, GetTickCount64());
}

// The model's letters; a key that is no letter is no command.
char KeyLetter(KeySym key) {
    return key >= XK_a && key <= XK_z ? (char)('A' + (key - XK_a)) : '\0';
}

void OnKey(XKeyEvent* event) {
    X11SaverRecord& x = X11Saver;
    SaverKeyAction action = SaverKeyPressed(&x.model, KeyLetter(XLookupKeysym(event, 0)));
    if (action.start.timer != SaverNoTimer) {
        StartTimer(action.start);
    }
    if (action.capture) {
        CapturePicture();
    }
    if (action.end) {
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
    if (PointerMovedPastSlack(event.x_root - x.pointerX, event.y_root - x.pointerY)) {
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
                x.exitStatus = 0;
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

// Asks the model whether the folder can be read, and tells it once on standard error
// (the framework keeps its programs' standard error in its log) when that changes to a
// problem. The reader alone touches the folder, on its own thread, and tries it again by
// itself; asking costs a lock and no system call, so it is asked at every wake-up. The
// window shows the problem instead of the picture while there is one, and the picture
// again once there is none.
void NoteFolder(bool paint) {
    X11SaverRecord& x = X11Saver;
    std::string problem = FolderProblemText(SaverModelReadProblem(&x.model));
    if (problem == x.folderProblem) {
        return;
    }
    if (!problem.empty()) {
        fprintf(stderr, "vellomar: cannot read the folder %s: %s\n", QuotedText(x.folder->folder).c_str(),
                problem.c_str());
    }
    x.folderProblem = problem;
    if (paint) {
        PaintPicture(0, 0, x.width, x.height);
    }
}

// A signal that ends the program came: it ends as after a key, and then by that signal.
void CheckEndSignal() {
    X11SaverRecord& x = X11Saver;
    int signal = TakeEndSignal();
    if (signal > 0) {
        x.endSignal = signal;
        x.exitStatus = 128 + signal;
    }
}

// One read of the connection per wake-up, and none when nothing came: the loop runs up to
// 200 times a second, and every read that finds nothing is a system call for nothing.
void Run() {
    X11SaverRecord& x = X11Saver;
    Display* display = x.display;
    Exposed exposed = {};
    StartTimer(SaverStepStart(&x.model));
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
        if (SaverDeadlinesDue(&x.deadlines, &x.model, GetTickCount64())) {
            StepPicture();
        }
        NoteFolder(true);
        CheckDesktopGrab();
        XFlush(display);
        CheckWindowGone(errors);
        // A wait for a put's completion may have queued events meanwhile.
        readable = false;
        if (x.exitStatus >= 0 || QLength(display) > 0) {
            continue;
        }
        int timeout = SaverDeadlinesWaitMs(&x.deadlines, &x.model, GetTickCount64());
        if (x.desktopGrab > 0) {
            timeout = AtMost(timeout, kGrabPollMs);
        }
        // A problem that comes during a hold or between steps far apart is seen soon.
        if (SaverModelShowsFrame(&x.model)) {
            timeout = AtMost(timeout, kFolderLookMs);
        }
        pollfd ready[2] = {{EndSignalDescriptor(), POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
        bool signalled = false;
        if (poll(ready, 2, timeout) > 0) {
            signalled = (ready[0].revents & POLLIN) != 0;
            readable = (ready[1].revents & POLLIN) != 0;
        }
        if (signalled) {
            CheckEndSignal();
        }
    }
}

}  // namespace

int RunX11Saver(const SaverOptions& options) {
    X11SaverRecord& x = X11Saver;
    // Under the framework a folder that cannot be read is told in the window, and the
    // program waits for the folder to come.
    LinuxLaunch launch;
    int status = LaunchLinuxSaver(options, options.mode == SaverStandalone, &launch);
    if (status != 0) {
        return status;
    }
    x.folder = launch.folder;
    x.exitStatus = -1;
    x.capturePath = launch.settings.capture;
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
    StartLinuxReader(&x.model, launch, x.model.colorDepth);
    NoteFolder(false);
    if (options.fps) {
        StartFpsMeter();
    }
    SetupPicture();
    Run();
    // The same end after a key and a signal: the reader is stopped (a thread blocked in
    // a read ends once the read returns), the window and the grabs go, and the server
    // drops what is left of ours with the connection.
    FreePicture();
    CloseSaverWindow();
    XCloseDisplay(x.display);
    return EndLinuxSaver(x.exitStatus, x.endSignal);
}
