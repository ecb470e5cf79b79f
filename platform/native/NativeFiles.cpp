// The HFILE family over POSIX descriptors: an HFILE is the descriptor itself. Only
// regular files open: a directory, a FIFO or a device fails with ERROR_ACCESS_DENIED at
// once (the open is non-blocking, so that a FIFO never waits for a writer, and the one
// fstat on the open descriptor refuses what is not a regular file). The listings leave
// FIFOs and devices out, so a walk never asks for one; this is for a path that names one
// by other means, or that became one since it was listed. A symbolic link is not
// followed (its open fails with ERROR_PATH_NOT_FOUND): a link can lead out of the tree
// that is being shown, or to a FIFO or a device.
//
// The layer keeps each file's position itself and reads with pread at it: _llseek then
// costs no system call for FILE_BEGIN and FILE_CURRENT, and the size measured by the
// open's fstat answers the first FILE_END. A cached tree is read at the rate of its
// system calls, and a file of the stream costs open, fstat, its reads and close.
//
// _lopen, the one open there is, is bounded only by the host's path length. It opens for
// reading whatever the mode asks: nothing here writes through an HFILE.
#include "platform/native/NativeDrives.h"
#include "platform/native/Win32Subset.h"
#if VELLOMAR_PLATFORM_TESTING
#include "platform/testing/NativeFaults.h"
#include "platform/testing/NativeTestHooks.h"
#endif

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct OpenRecord {
    bool open;
    // The size that the open's fstat measured, good for a FILE_END until the first read;
    // after that a FILE_END measures again, so that a file that grew is seen as a
    // platform file handle sees it.
    bool sizeFresh;
    off_t size;
    off_t position;
#if VELLOMAR_PLATFORM_TESTING
    std::string path;  // the Windows path, for the read faults
#endif
};

// Indexed by descriptor.
std::vector<OpenRecord>& OpenFiles() {
    static std::vector<OpenRecord> files;
    return files;
}

OpenRecord* Record(HFILE file) {
    std::vector<OpenRecord>& files = OpenFiles();
    if (file < 0 || (size_t)file >= files.size() || !files[(size_t)file].open) {
        return nullptr;
    }
    return &files[(size_t)file];
}

DWORD ErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
        case ELOOP:
            return ERROR_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ETXTBSY:
        case EBUSY:
            return ERROR_SHARING_VIOLATION;
        default:
            return ERROR_ACCESS_DENIED;
    }
}

}  // namespace

HFILE _lopen(LPCSTR path, int mode) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
#if VELLOMAR_PLATFORM_TESTING
    NativeOpenFault fault = NativeOpenFaultFor(path);
    if (fault.armed) {
        SetLastError(fault.error);
        return HFILE_ERROR;
    }
#endif
    char host[PATH_MAX];
    if (!NativeHostPath(path, host, sizeof host)) {
        SetLastError(strlen(path) >= sizeof host ? ERROR_FILENAME_EXCED_RANGE
                                                 : ERROR_PATH_NOT_FOUND);
        return HFILE_ERROR;
    }
    int fd = open(host, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ErrorFromErrno(errno));
        return HFILE_ERROR;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return HFILE_ERROR;
    }
    std::vector<OpenRecord>& files = OpenFiles();
    if ((size_t)fd >= files.size()) {
        files.resize((size_t)fd + 1);
    }
    OpenRecord& record = files[(size_t)fd];
    record.open = true;
    record.sizeFresh = true;
    record.size = info.st_size;
    record.position = 0;
#if VELLOMAR_PLATFORM_TESTING
    record.path = path;
#endif
    return fd;
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    OpenRecord* record = Record(file);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    off_t base = 0;
    if (origin == FILE_BEGIN) {
        base = 0;
    } else if (origin == FILE_CURRENT) {
        base = record->position;
    } else if (origin == FILE_END) {
        if (!record->sizeFresh) {
            struct stat info;
            if (fstat(file, &info) != 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return HFILE_ERROR;
            }
            record->size = info.st_size;
        }
        base = record->size;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    off_t position = base + offset;
    if (position < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return HFILE_ERROR;
    }
    record->position = position;
    // The platform answers with the low 32 bits of the position, taken as signed. A
    // position whose low part is all ones answers HFILE_ERROR, so that answer clears the
    // last error to tell itself from a failure; any other success leaves it alone.
    LONG answer = (LONG)(uint32_t)(uint64_t)position;
    if (answer == HFILE_ERROR) {
        SetLastError(0);
    }
    return answer;
}

LONG _hread(HFILE file, LPVOID buffer, LONG count) {
    OpenRecord* record = Record(file);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    if (count < 0 || (count > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    record->sizeFresh = false;
#if VELLOMAR_PLATFORM_TESTING
    NativeReadFault fault = NativeReadFaultFor(record->path.c_str());
    if (fault.armed) {
        if (fault.limit < 0) {
            SetLastError(ERROR_READ_FAULT);
            return HFILE_ERROR;
        }
        if (count > fault.limit) {
            count = fault.limit;
        }
    }
#endif
    LONG total = 0;
    while (total < count) {
        ssize_t got = pread(file, (char*)buffer + total, (size_t)(count - total), record->position);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            SetLastError(ERROR_READ_FAULT);
            return HFILE_ERROR;
        }
        if (got == 0) {
            break;
        }
        total += (LONG)got;
        record->position += got;
    }
    return total;
}

DWORD GetFileSize(HANDLE handle, DWORD* high) {
    OpenRecord* record = Record((HFILE)(INT_PTR)handle);
    struct stat info;
    if (!record || fstat((HFILE)(INT_PTR)handle, &info) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    uint64_t size = (uint64_t)info.st_size;
    if (high) {
        *high = (DWORD)(size >> 32);
    }
    return (DWORD)size;
}

HFILE _lclose(HFILE file) {
    OpenRecord* record = Record(file);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    record->open = false;
    close(file);
    return 0;
}

#if VELLOMAR_PLATFORM_TESTING
int NativeOpenFiles(void) {
    int open = 0;
    for (const OpenRecord& record : OpenFiles()) {
        open += record.open;
    }
    return open;
}
#endif
