// A drive served by a host folder as a user names it: the folder is resolved once, here,
// so that what the letter serves does not follow later changes of the working directory.
#include "platform/testing/NativeTestHooks.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

bool NativeServeFolder(char letter, const char* folder) {
    char resolved[PATH_MAX];
    struct stat info;
    bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    if (!isLetter || !folder || !realpath(folder, resolved) || stat(resolved, &info) != 0 ||
        !S_ISDIR(info.st_mode)) {
        return false;
    }
    NativeMapDrive(letter, resolved);
    return true;
}
