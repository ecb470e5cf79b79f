#include "windows/host/HostState.h"
#include "windows/host/ScreenSaverHost.h"

namespace {

int IsInputMessage(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

}  // namespace

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT:
        // The title names the mode ("Screen Saver" or "Preview"); it stays as created.
        return FALSE;
    case WM_SYSCOMMAND:
        if (HostState.fullScreen) {
            switch (wParam & 0xFFF0) {
            case SC_SCREENSAVE:  // already running: no second saver
            case SC_CLOSE:       // closing is the user's input, never a menu command
            case SC_NEXTWINDOW:
            case SC_PREVWINDOW:
            case SC_TASKLIST:
                return FALSE;
            default:
                break;
            }
        }
        break;
    default:
        break;
    }
    // Once a close has been accepted the saver is finished with: no more steps, paints
    // or keys for it, only the teardown that the coming WM_DESTROY brings.
    if (HostState.closing &&
        (message == WM_TIMER || message == WM_PAINT || IsInputMessage(message))) {
        return DefScreenSaverProc(window, message, wParam, lParam);
    }
    return ScreenSaverProc(window, message, wParam, lParam);
}
