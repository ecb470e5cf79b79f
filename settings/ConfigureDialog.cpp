// Placeholder until the configuration dialog lands: the dialog closes at once.
#include "host/ScreenSaverHost.h"

extern "C" BOOL WINAPI RegisterDialogClasses(HANDLE instance) {
    InitCommonControls();
    return TRUE;
}

extern "C" BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}
