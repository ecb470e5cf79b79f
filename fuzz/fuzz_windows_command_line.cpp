// The Windows saver's command line as the system passes it.
#include "windows/host/CommandLine.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text((const char*)data, size);
    ParseSaverCommandLine(text.c_str());
    return 0;
}
