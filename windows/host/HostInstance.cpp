/*
 * Defines the module instance, which WinMain sets before any mode runs.
 */
#include "windows/host/ScreenSaverHost.h"

HINSTANCE hMainInstance = 0;
