#include "x11/X11Window.h"
#include "linux/QuotedText.h"

#include "linux/UserFolders.h"
#include "x11/DesktopGrab.h"
#include "x11/X11Errors.h"
#include "x11/X11Saver.h"

#include <X11/Xutil.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The keyboard or pointer may still be grabbed by whoever started us (a terminal's key
// release, a menu): try again for a while before going on without the grab.
const int kGrabTries = 100;
const useconds_t kGrabRetryUs = 10000;

const long kStandaloneEvents =
    ExposureMask | KeyPressMask | ButtonPressMask | PointerMotionMask | StructureNotifyMask;
// In someone else's window only the picture is ours; input is theirs.
const long kFrameworkEvents = ExposureMask | StructureNotifyMask;

// The pixel format of images for this visual and depth, from a one-pixel image.
void ReadFormat() {
    X11SaverRecord& x = X11Saver;
    x.format = PixelFormat{};
    XImage* probe = XCreateImage(x.display, x.visual, x.depth, ZPixmap, 0, nullptr, 1, 1, 32, 0);
    if (!probe) {
        return;
    }
    x.format.bitsPerPixel = probe->bits_per_pixel;
    x.format.msbFirst = probe->byte_order == MSBFirst;
    x.format.redMask = (uint32_t)x.visual->red_mask;
    x.format.greenMask = (uint32_t)x.visual->green_mask;
    x.format.blueMask = (uint32_t)x.visual->blue_mask;
    XDestroyImage(probe);
}

// The colour depth that decides between picture and message: the window's depth, or the
// model's message depth for a deeper visual whose pixels the frame cannot be converted to
// (one with a colour map rather than colour masks).
int ColorDepth() {
    X11SaverRecord& x = X11Saver;
    ReadFormat();
    if (x.depth > kSaverMessageDepth && !PixelFormatInit(&x.format)) {
        return kSaverMessageDepth;
    }
    return x.depth;
}

Cursor BlankCursor(Window window) {
    X11SaverRecord& x = X11Saver;
    static const char kNoBits[1] = {0};
    Pixmap none = XCreateBitmapFromData(x.display, window, kNoBits, 1, 1);
    XColor black = {};
    Cursor cursor = XCreatePixmapCursor(x.display, none, none, &black, &black, 0, 0);
    XFreePixmap(x.display, none);
    return cursor;
}

void GrabInput(Cursor cursor) {
    X11SaverRecord& x = X11Saver;
    bool keyboard = false;
    bool pointer = false;
    for (int i = 0; i < kGrabTries && !(keyboard && pointer); i++) {
        if (i > 0) {
            usleep(kGrabRetryUs);
        }
        keyboard = keyboard || XGrabKeyboard(x.display, x.window, True, GrabModeAsync, GrabModeAsync,
                                             CurrentTime) == GrabSuccess;
        pointer = pointer || XGrabPointer(x.display, x.window, True, ButtonPressMask | PointerMotionMask,
                                          GrabModeAsync, GrabModeAsync, None, cursor,
                                          CurrentTime) == GrabSuccess;
    }
}

void OpenStandalone() {
    X11SaverRecord& x = X11Saver;
    int screen = DefaultScreen(x.display);
    Window root = RootWindow(x.display, screen);
    x.width = DisplayWidth(x.display, screen);
    x.height = DisplayHeight(x.display, screen);
    x.depth = DefaultDepth(x.display, screen);
    x.visual = DefaultVisual(x.display, screen);
    x.model.colorDepth = ColorDepth();

    // The desktop as it is before the window appears: the root window with every window
    // on it, copied on the server.
    if (SaverModelShowsFrame(&x.model)) {
        x.desktop = XCreatePixmap(x.display, root, (unsigned)x.width, (unsigned)x.height, (unsigned)x.depth);
        XGCValues values = {};
        values.subwindow_mode = IncludeInferiors;
        GC copy = XCreateGC(x.display, root, GCSubwindowMode, &values);
        XCopyArea(x.display, root, x.desktop, copy, 0, 0, (unsigned)x.width, (unsigned)x.height, 0, 0);
        XFreeGC(x.display, copy);
    }

    Cursor cursor = BlankCursor(root);
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    attributes.background_pixmap = None;  // nothing is erased before a paint: no flicker
    attributes.border_pixel = 0;
    attributes.event_mask = kStandaloneEvents;
    attributes.cursor = cursor;
    attributes.colormap = DefaultColormap(x.display, screen);
    x.window = XCreateWindow(x.display, root, 0, 0, (unsigned)x.width, (unsigned)x.height, 0, x.depth,
                             InputOutput, x.visual,
                             CWOverrideRedirect | CWBackPixmap | CWBorderPixel | CWEventMask |
                                 CWCursor | CWColormap,
                             &attributes);
    XStoreName(x.display, x.window, "Vellomar");
    XMapRaised(x.display, x.window);
    XEvent event;
    do {
        XWindowEvent(x.display, x.window, StructureNotifyMask, &event);
    } while (event.type != MapNotify);
    GrabInput(cursor);

    Window rootReturn;
    Window child;
    int windowX;
    int windowY;
    unsigned int buttons;
    x.pointerKnown = XQueryPointer(x.display, x.window, &rootReturn, &child, &x.pointerX, &x.pointerY,
                                   &windowX, &windowY, &buttons);
}

// -window's default size, as the framework's programs open theirs.
const int kOwnWindowWidth = 1280;
const int kOwnWindowHeight = 720;

// An ordinary top-level window: the window manager decorates, places and stacks it, and
// the user closes it (WM_DELETE_WINDOW, which ends the program). Its size and place are
// -geometry's where given, told to the window manager as the user's own.
Window CreateOwnWindow(const SaverGeometry& geometry) {
    X11SaverRecord& x = X11Saver;
    int screen = DefaultScreen(x.display);
    int width = geometry.width > 0 ? geometry.width : kOwnWindowWidth;
    int height = geometry.height > 0 ? geometry.height : kOwnWindowHeight;
    int left = 0;
    int top = 0;
    if (geometry.placed) {
        long right = (long)DisplayWidth(x.display, screen) - width - geometry.x;
        long bottom = (long)DisplayHeight(x.display, screen) - height - geometry.y;
        long l = geometry.fromRight ? right : geometry.x;
        long t = geometry.fromBottom ? bottom : geometry.y;
        // Window positions are 16-bit on the wire.
        left = (int)(l < -32768 ? -32768 : l > 32767 ? 32767 : l);
        top = (int)(t < -32768 ? -32768 : t > 32767 ? 32767 : t);
    }
    XSetWindowAttributes attributes = {};
    attributes.background_pixel = BlackPixel(x.display, screen);
    attributes.colormap = DefaultColormap(x.display, screen);
    attributes.event_mask = kFrameworkEvents;  // before it is mapped: its first Expose too
    Window window = XCreateWindow(x.display, RootWindow(x.display, screen), left, top, (unsigned)width,
                                  (unsigned)height, 0, DefaultDepth(x.display, screen), InputOutput,
                                  DefaultVisual(x.display, screen), CWBackPixel | CWColormap | CWEventMask,
                                  &attributes);
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
        hints->flags = geometry.width > 0 ? USSize : PSize;
        hints->width = width;
        hints->height = height;
        if (geometry.placed) {
            hints->flags |= USPosition | PWinGravity;
            hints->x = left;
            hints->y = top;
            hints->win_gravity = geometry.fromRight ? (geometry.fromBottom ? SouthEastGravity : NorthEastGravity)
                                                    : (geometry.fromBottom ? SouthWestGravity : NorthWestGravity);
        }
        XSetWMNormalHints(x.display, window, hints);
        XFree(hints);
    }
    XStoreName(x.display, window, "Vellomar");
    XClassHint classHint = {const_cast<char*>("vellomar"), const_cast<char*>("Vellomar")};
    XSetClassHint(x.display, window, &classHint);
    x.deleteWindow = XInternAtom(x.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(x.display, window, &x.deleteWindow, 1);
    XMapWindow(x.display, window);
    return window;
}

int OpenForeign(Window window, std::string* error) {
    X11SaverRecord& x = X11Saver;
    XWindowAttributes attributes;
    unsigned long errors = X11ErrorCount();
    Status known = XGetWindowAttributes(x.display, window, &attributes);
    if (!known || X11ErrorCount() != errors) {
        char text[64];
        snprintf(text, sizeof text, "there is no window 0x%lx", window);
        *error = text;
        return -1;
    }
    x.window = window;
    x.width = attributes.width;
    x.height = attributes.height;
    x.depth = attributes.depth;
    x.visual = attributes.visual;
    x.model.colorDepth = ColorDepth();
    XSelectInput(x.display, window, kFrameworkEvents);
    StartFrameworkDesktop();
    return 1;
}

}  // namespace

int OpenSaverWindow(const SaverOptions& options, std::string* error) {
    X11SaverRecord& x = X11Saver;
    x.mode = options.mode;
    if (options.mode == SaverStandalone) {
        OpenStandalone();
    } else if (options.mode == SaverOwnWindow) {
        // Drawn on as the framework's windows are; its size is known once it is mapped,
        // and a window manager's change comes as ConfigureNotify.
        if (OpenForeign(CreateOwnWindow(options.geometry), error) < 0) {
            return -1;
        }
    } else {
        Window window = RootWindow(x.display, DefaultScreen(x.display));
        const char* framework = getenv("XSCREENSAVER_WINDOW");
        if (options.mode == SaverWindowId) {
            window = options.windowId;
        } else if (framework && *framework) {
            unsigned long id;
            if (ParseWindowId(framework, &id) < 0) {
                *error = "XSCREENSAVER_WINDOW is no window id: " + QuotedText(framework);
                return -1;
            }
            window = id;
        }
        if (OpenForeign(window, error) < 0) {
            return -1;
        }
    }
    x.gc = XCreateGC(x.display, x.window, 0, nullptr);
    return 1;
}

namespace {

// Ends a running desktop grab and frees its picture.
void StopFrameworkDesktop(void) {
    X11SaverRecord& x = X11Saver;
    if (x.desktopGrab > 0) {
        kill(x.desktopGrab, SIGTERM);
        waitpid(x.desktopGrab, nullptr, 0);
        x.desktopGrab = 0;
    }
    if (x.desktop != None) {
        XFreePixmap(x.display, x.desktop);
        x.desktop = None;
    }
}

}  // namespace

void StartFrameworkDesktop(void) {
    X11SaverRecord& x = X11Saver;
    StopFrameworkDesktop();
    if (!SaverModelShowsFrame(&x.model) || !DesktopGrabAllowed(FrameworkSettingsPath(HomeFolder()))) {
        return;
    }
    x.desktop = XCreatePixmap(x.display, x.window, (unsigned)x.width, (unsigned)x.height, (unsigned)x.depth);
    // The helper is another client: the pixmap must exist on the server before it starts.
    XSync(x.display, False);
    pid_t helper = StartDesktopGrab(DisplayString(x.display), x.window, x.desktop);
    if (helper > 0) {
        x.desktopGrab = helper;
    } else {
        XFreePixmap(x.display, x.desktop);
        x.desktop = None;
    }
}

void CloseSaverWindow(void) {
    X11SaverRecord& x = X11Saver;
    StopFrameworkDesktop();
    if ((x.mode == SaverStandalone || x.mode == SaverOwnWindow) && x.window) {
        XDestroyWindow(x.display, x.window);
    }
    x.window = 0;
}
