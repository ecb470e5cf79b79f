/*
 * Places the window on the root window, reads the monitors through RandR, and hands both
 * rectangles to the core's LayoutArea. A preview, or a window whose position cannot be translated,
 * gets its whole area without a monitor query.
 */
#include "x11/X11Monitors.h"

#include "core/FrameLayout.h"

#include <X11/extensions/Xrandr.h>

namespace {

// The primary monitor in root coordinates; the first one when none is marked primary;
// the whole screen when the server lists none.
RECT PrimaryMonitor(Display* display, Window root) {
    int screen = DefaultScreen(display);
    RECT whole = {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // The order matters: the version is asked only once the extension is known to exist, and
    // XRRGetMonitors needs 1.5, which counts as 105 here; 1.4 gives 104 and falls back.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 105) {
        return whole;
    }
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    if (!monitors) {
        return whole;
    }
    int chosen = 0;
    for (int i = 0; i < count; i++) {
        if (monitors[i].primary) {
            chosen = i;
            break;
        }
    }
    // Stays the whole screen when the list is empty, as monitors[0] must not be read then.
    RECT primary = whole;
    if (count > 0) {
        const XRRMonitorInfo& m = monitors[chosen];
        primary = RECT{m.x, m.y, m.x + m.width, m.y + m.height};
    }
    XRRFreeMonitors(monitors);
    return primary;
}

}  // namespace

RECT X11LayoutArea(Display* display, Window window, int width, int height, bool preview) {
    RECT whole = {0, 0, width, height};
    if (preview) {
        return whole;
    }
    Window root = DefaultRootWindow(display);
    int left = 0;
    int top = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &left, &top, &child)) {
        return whole;
    }
    RECT onScreen = {left, top, left + width, top + height};
    return LayoutArea(onScreen, PrimaryMonitor(display, root), false);
}
