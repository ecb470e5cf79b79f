#include "x11/X11Idle.h"

#include "x11/X11Errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <stdlib.h>

namespace {

// During an idle period, how often the idle time is looked at for input that ended it.
const int kIdlePollMs = 250;

struct X11Idle {
    Display* display;
    XScreenSaverInfo* info;
    unsigned long idleMs;  // the period's length
    unsigned long lastIdle;  // the idle time at the last look
    IdleState now;
};

// The framework's daemon keeps a window of its own, a child of the root, that holds its
// version while it runs (its command tool finds it so; the root's status property stays
// after it ended). A window that goes away during the look gives an error, counted.
bool FrameworkRuns(Display* display) {
    Atom version = XInternAtom(display, "_SCREENSAVER_VERSION", True);
    Window root = DefaultRootWindow(display);
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (version == None || !XQueryTree(display, root, &root, &parent, &children, &count)) {
        return false;
    }
    bool runs = false;
    for (unsigned int i = 0; i < count && !runs; i++) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* value = nullptr;
        int got = XGetWindowProperty(display, children[i], version, 0, 16, False, AnyPropertyType, &type, &format,
                                     &items, &after, &value);
        if (value) XFree(value);
        runs = got == Success && type != None;
    }
    if (children) XFree(children);
    return runs;
}

void Close(void* state) {
    X11Idle* x = (X11Idle*)state;
    if (x->info) XFree(x->info);
    if (x->display) XCloseDisplay(x->display);
    delete x;
}

int Open(const SaverOptions& options, int idleMs, void** state, std::string* error) {
    const char* name = options.display ? options.display : getenv("DISPLAY");
    if (!name || !*name) {
        return 0;
    }
    InstallQuietErrorHandlers();
    X11Idle* x = new X11Idle{};
    x->idleMs = (unsigned long)idleMs;
    x->display = XOpenDisplay(name);
    int event = 0;
    int failure = 0;
    if (!x->display || !XScreenSaverQueryExtension(x->display, &event, &failure) ||
        !(x->info = XScreenSaverAllocInfo())) {
        Close(x);
        return 0;
    }
    if (FrameworkRuns(x->display)) {
        Close(x);
        *error = "the X11 screen saver framework runs on this display: it starts the saver itself";
        return -1;
    }
    *state = x;
    return 1;
}

int Descriptor(void* state) {
    return ConnectionNumber(((X11Idle*)state)->display);
}

int TimeoutMs(void* state) {
    X11Idle* x = (X11Idle*)state;
    // A few milliseconds past the period's end, so that the look after it finds it over.
    return x->now.idle ? kIdlePollMs : (int)(x->idleMs - x->lastIdle) + 5;  // lastIdle < idleMs
}

int Read(void* state, IdleState* now) {
    X11Idle* x = (X11Idle*)state;
    // Nothing is asked for but the query's answers; anything else that comes is dropped.
    while (XPending(x->display) > 0) {
        XEvent event;
        XNextEvent(x->display, &event);
    }
    if (!XScreenSaverQueryInfo(x->display, DefaultRootWindow(x->display), x->info)) {
        return -1;
    }
    unsigned long idle = x->info->idle;
    // Input since the last look: the idle time started again.
    if (idle < x->lastIdle || idle < x->idleMs) {
        x->now.idle = false;
    }
    if (!x->now.idle && idle >= x->idleMs) {
        x->now.idle = true;
        x->now.periods++;
    }
    x->lastIdle = idle;
    *now = x->now;
    return 1;
}

}  // namespace

const IdleSource kX11IdleSource = {"MIT-SCREEN-SAVER", Open, Descriptor, TimeoutMs, Read, nullptr, Close};
