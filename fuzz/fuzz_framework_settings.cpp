// The framework's settings file (~/.xscreensaver), read for its desktop-grab setting.
#include "x11/DesktopGrab.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DesktopGrabAllowedIn(std::string((const char*)data, size));
    return 0;
}
