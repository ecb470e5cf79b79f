// The desktop's user-dirs.dirs, read for the pictures folder.
#include "linux/UserFolders.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PicturesFolderIn(std::string((const char*)data, size), "/home/user");
    return 0;
}
