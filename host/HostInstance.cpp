/*
 * Defines the process-wide instance handle, null until something is stored in it.
 */
#include "host/ScreenSaverHost.h"

HINSTANCE hMainInstance = 0;
