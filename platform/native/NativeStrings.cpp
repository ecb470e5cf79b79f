// String resources for the native build, from the same table that the resource script
// compiles into VELLOMAR.SCR, so that the two builds cannot differ in a text.
#include "platform/native/Win32Subset.h"

#include <string.h>

namespace {

struct StringEntry {
    UINT id;
    const char* text;
};

const StringEntry kStringTable[] = {
#define VELLOMAR_STRING(id, text) {id, text},
#include "core/StringTable.inc"
#undef VELLOMAR_STRING
};

}  // namespace

// As on Windows: the text is cut to bufferSize - 1 characters and terminated, and the
// result is the number of characters copied; an unknown id leaves an empty string and
// gives 0. The native build has one module, so the instance is not looked at.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferSize) {
    if (!buffer || bufferSize <= 0) {
        return 0;
    }
    for (const StringEntry& entry : kStringTable) {
        if (entry.id == id) {
            size_t length = strlen(entry.text);
            if (length > (size_t)bufferSize - 1) {
                length = (size_t)bufferSize - 1;
            }
            memcpy(buffer, entry.text, length);
            buffer[length] = 0;
            return (int)length;
        }
    }
    buffer[0] = 0;
    return 0;
}
