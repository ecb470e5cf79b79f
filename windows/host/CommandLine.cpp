#include "windows/host/CommandLine.h"

#include <stdint.h>

namespace {

int IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Digits after the mode letter, once blanks and colons are passed over ("/p 1234",
// "/p:1234", "/p1234"). Parsing stops at the first non-digit; a value beyond 32 bits
// names no window.
DWORD ParseWindowNumber(const char* p) {
    while (IsBlank(*p) || *p == ':') {
        ++p;
    }
    uint64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (uint64_t)(*p - '0');
        if (value > 0xFFFFFFFFu) {
            return 0;
        }
    }
    return (DWORD)value;
}

}  // namespace

SaverCommand ParseSaverCommandLine(const char* text) {
    SaverCommand command = {SaverModeConfigure, 0};
    if (!text) {
        return command;
    }
    const char* p = text;
    while (IsBlank(*p) || *p == '-' || *p == '/') {
        ++p;
    }
    char letter = *p;
    if (letter >= 'A' && letter <= 'Z') {
        letter = (char)(letter - 'A' + 'a');
    }
    switch (letter) {
    case '\0':
        command.mode = SaverModeConfigure;
        break;
    case 'c':
        command.mode = SaverModeConfigureOwned;
        break;
    case 's':
        command.mode = SaverModeFullScreen;
        break;
    case 'p':
    case 'l':
        command.mode = SaverModePreview;
        command.window = ParseWindowNumber(p + 1);
        break;
    case 'a':
        command.mode = SaverModePassword;
        command.window = ParseWindowNumber(p + 1);
        break;
    default:
        command.mode = SaverModeUnknown;
        break;
    }
    return command;
}
