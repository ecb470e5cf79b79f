// The last-error value, kept per thread as the platform does.
#include "platform/native/Win32Subset.h"

namespace {
thread_local DWORD lastError = 0;
}

DWORD GetLastError(void) {
    return lastError;
}

void SetLastError(DWORD error) {
    lastError = error;
}
