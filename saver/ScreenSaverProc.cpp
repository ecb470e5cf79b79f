// Placeholder until the saver window procedure lands.
#include "host/ScreenSaverHost.h"

extern "C" LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefScreenSaverProc(window, message, wParam, lParam);
}
