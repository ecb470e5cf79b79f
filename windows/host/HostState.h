// What the host keeps about its one saver window.
#pragma once

#include "platform/Platform.h"

struct HostStateRecord {
    int fullScreen;   // 1 for the full-screen saver, 0 for the preview child
    int closing;      // 1 once a close has been accepted
    int originKnown;  // 1 once origin holds the pointer's starting position
    POINT origin;     // screen coordinates
};

extern HostStateRecord HostState;

// The window procedure of the saver window class: keeps a few messages for the host and
// hands the rest to ScreenSaverProc.
LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
