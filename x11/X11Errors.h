// X errors, counted instead of printed: the program keeps no log, and a failed request
// (a window that went away, a segment that cannot be shared) is found out by the caller.
#pragma once

#include <X11/Xlib.h>

// Installs the quiet handlers; a lost connection ends the process with status 1.
void InstallQuietErrorHandlers(void);
// Errors seen since the start; compare two readings around a request (after an XSync).
unsigned long X11ErrorCount(void);
// The error code and the resource of the last error.
int X11LastErrorCode(void);
XID X11LastErrorResource(void);
