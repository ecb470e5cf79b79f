/*
 * Reports every environment variable as not found, whatever the host's environment holds.
 */
#include "platform/native/Win32Subset.h"

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
    (void)name;
    if (buffer && size > 0) {
        buffer[0] = '\0';
    }
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
}
