// The process heap over malloc. A request of 0 bytes gives a valid, unique block, as on
// the platform; freeing null succeeds.
#include "platform/native/NativeFaults.h"
#include "platform/native/NativeTestHooks.h"

#include <stdlib.h>

namespace {
int processHeap;
}

HANDLE GetProcessHeap(void) {
    return &processHeap;
}

LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
    if (!heap || NativeTakeHeapFailure()) {
        return nullptr;
    }
    SIZE_T size = bytes ? bytes : 1;
    return (flags & HEAP_ZERO_MEMORY) ? calloc(1, size) : malloc(size);
}

BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID memory) {
    free(memory);
    return TRUE;
}
