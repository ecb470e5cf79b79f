#include "core/SaverInput.h"
#include "windows/host/HostState.h"
#include "windows/host/ScreenSaverHost.h"

#include <windowsx.h>

namespace {

// The close is posted rather than done here: the message being handled may still be on
// its way back through ScreenSaverProc. On the NT family the system checks the password
// itself, so nothing is asked before closing.
void AcceptClose(HWND window) {
    if (HostState.closing) {
        return;
    }
    HostState.closing = 1;
    PostMessageA(window, WM_CLOSE, 0, 0);
}

void PointerMoved(HWND window, LPARAM lParam) {
    POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window, &at);
    if (!HostState.originKnown) {
        HostState.origin = at;
        HostState.originKnown = 1;
        return;
    }
    int dx = at.x - HostState.origin.x;
    int dy = at.y - HostState.origin.y;
    if (PointerMovedPastSlack(dx, dy)) {
        AcceptClose(window);
    }
}

}  // namespace

LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (HostState.fullScreen) {
        switch (message) {
        case WM_SETCURSOR:
            SetCursor(nullptr);
            return TRUE;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_XBUTTONDOWN:
        case WM_XBUTTONDBLCLK:
        // A turn of either wheel is the user's hand on the mouse as much as a press is.
        // The window has no non-client area (a bare popup over the whole virtual screen),
        // so none of the WM_NC* mouse messages ever comes.
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            AcceptClose(window);
            return 0;
        case WM_MOUSEMOVE:
            PointerMoved(window, lParam);
            return 0;
        default:
            break;
        }
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
