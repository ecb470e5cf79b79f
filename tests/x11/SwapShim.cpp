// A test hook for the Linux program, loaded into it with LD_PRELOAD by a system test (the
// program itself carries none): the moment the program looks at an entry named
// $VELLOMAR_SWAP_NAME (with statx, as its walk does before an open), the entry is moved
// out of the folder to $VELLOMAR_SWAP_AWAY and a symbolic link to $VELLOMAR_SWAP_LINK is
// put in its place, or a FIFO when that is "fifo". The look itself saw the real entry, so
// only the open that follows stands between the program and what the link leads to.
// Once per process.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool swapped = false;

void Swap(int folder, const char* name) {
    const char* away = getenv("VELLOMAR_SWAP_AWAY");
    const char* link = getenv("VELLOMAR_SWAP_LINK");
    if (!away || !link || renameat(folder, name, AT_FDCWD, away) != 0) {
        return;
    }
    if (strcmp(link, "fifo") == 0) {
        mkfifoat(folder, name, 0644);
    } else {
        symlinkat(link, folder, name);
    }
}

}  // namespace

extern "C" int statx(int folder, const char* path, int flags, unsigned int mask, struct statx* info) {
    using Statx = int (*)(int, const char*, int, unsigned int, struct statx*);
    static Statx real = (Statx)dlsym(RTLD_NEXT, "statx");
    int result = real(folder, path, flags, mask, info);
    const char* name = getenv("VELLOMAR_SWAP_NAME");
    if (result == 0 && !swapped && name && strcmp(path, name) == 0) {
        swapped = true;
        Swap(folder, path);
    }
    return result;
}
