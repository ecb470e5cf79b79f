#include "x11/X11Errors.h"

#include <unistd.h>

namespace {

unsigned long errorCount;
int lastErrorCode;
XID lastErrorResource;

int CountError(Display*, XErrorEvent* error) {
    errorCount++;
    lastErrorCode = error->error_code;
    lastErrorResource = error->resourceid;
    return 0;
}

// The server is gone: there is nothing left to show, and Xlib must not return from here.
int ConnectionLost(Display*) {
    _exit(1);
}

}  // namespace

void InstallQuietErrorHandlers(void) {
    XSetErrorHandler(CountError);
    XSetIOErrorHandler(ConnectionLost);
}

unsigned long X11ErrorCount(void) {
    return errorCount;
}

int X11LastErrorCode(void) {
    return lastErrorCode;
}

XID X11LastErrorResource(void) {
    return lastErrorResource;
}
