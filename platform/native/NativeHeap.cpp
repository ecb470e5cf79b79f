// The process heap over malloc. A request of 0 bytes gives a valid, unique block, as on
// the platform; freeing null succeeds.
#include "platform/native/Win32Subset.h"
#if VELLOMAR_PLATFORM_TESTING
#include "platform/testing/NativeFaults.h"
#endif

#include <stdlib.h>

namespace {
int processHeap;
}

HANDLE GetProcessHeap(void) {
    return &processHeap;
}

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
    if (!heap) {
        return nullptr;
    }
#if VELLOMAR_PLATFORM_TESTING
    if (NativeTakeHeapFailure()) {
        return nullptr;
    }
#endif
    SIZE_T size = bytes ? bytes : 1;
    return (flags & HEAP_ZERO_MEMORY) ? calloc(1, size) : malloc(size);
}

BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID memory) {
    free(memory);
    return TRUE;
}
