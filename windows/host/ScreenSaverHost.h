// What the screen saver host and the saver module give each other.
#pragma once

#include "platform/Platform.h"

// The class of the saver window, full screen and in the preview; the system and other
// programs find a running saver by it.
inline constexpr char kSaverWindowClass[] = "WindowsScreenSaverClass";

// The module instance, kept by the host for resource loads.
extern HINSTANCE hMainInstance;

// Supplied by the saver. The dialog procedure answers TRUE or FALSE in the width of a
// dialog procedure's result (INT_PTR): on 64-bit Windows a BOOL would leave the upper half
// of the register undefined.
extern "C" LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam,
                                                     LPARAM lParam);
extern "C" BOOL WINAPI RegisterDialogClasses(HANDLE instance);

// Supplied by the host: default handling of the saver window's messages.
LRESULT WINAPI DefScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
