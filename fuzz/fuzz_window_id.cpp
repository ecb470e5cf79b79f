// A window id as -window-id and $XSCREENSAVER_WINDOW give it.
#include "linux/SaverOptions.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text((const char*)data, size);
    unsigned long id = 0;
    ParseWindowId(text.c_str(), &id);
    return 0;
}
