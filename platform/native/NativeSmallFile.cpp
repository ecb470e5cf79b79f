#include "platform/native/NativeSmallFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int NativeReadSmallFile(const char* path, size_t limit, std::string* bytes) {
    bytes->clear();
    if (!path) {
        return -1;
    }
    // The path is the user's and may be a link (settings kept elsewhere): it is followed,
    // and what it leads to is looked at before it is opened, and again once it is open.
    struct stat info;
    if (stat(path, &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
    }
    if (!S_ISREG(info.st_mode) || (unsigned long long)info.st_size > limit) {
        return -1;
    }
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? 0 : -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    // One byte past the limit tells a file that grew since it was measured.
    std::string read(limit + 1, '\0');
    size_t got = 0;
    while (got < read.size()) {
        ssize_t n = ::read(fd, &read[got], read.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            close(fd);
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += (size_t)n;
    }
    close(fd);
    if (got > limit) {
        return -1;
    }
    read.resize(got);
    *bytes = read;
    return 1;
}
