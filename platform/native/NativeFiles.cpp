// The HFILE family over POSIX descriptors: an HFILE is the descriptor itself. Only
// regular files open: a directory, a FIFO or a device fails with ERROR_ACCESS_DENIED at
// once (a FIFO is opened non-blocking first, so that an open never waits for a writer).
//
// OpenFile keeps the platform's limit: its OFSTRUCT holds 128 bytes of path, so paths of
// 128 to 259 characters fail with ERROR_INVALID_DATA and longer ones with
// ERROR_FILENAME_EXCED_RANGE, as measured under Wine. _lopen is bounded only by the host.
#include "platform/native/NativeFaults.h"
#include "platform/native/NativeTestHooks.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <unordered_map>

namespace {

// The Windows path of every open file, for the read faults.
std::unordered_map<int, std::string>& OpenFiles() {
    static std::unordered_map<int, std::string> files;
    return files;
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

// The open itself; HFILE_ERROR with the error in `*error`.
HFILE Open(const char* path, int mode, DWORD* error) {
    NativeOpenFault fault = NativeOpenFaultFor(path);
    if (fault.armed) {
        *error = fault.error;
        return HFILE_ERROR;
    }
    char host[PATH_MAX];
    if (!NativeHostPath(path, host, sizeof host)) {
        *error = strlen(path) >= sizeof host ? ERROR_FILENAME_EXCED_RANGE : ERROR_PATH_NOT_FOUND;
        return HFILE_ERROR;
    }
    int flags = (mode & 3) == OF_WRITE ? O_WRONLY : (mode & 3) == OF_READWRITE ? O_RDWR : O_RDONLY;
    int fd = open(host, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *error = ErrorFromErrno(errno);
        return HFILE_ERROR;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *error = ERROR_ACCESS_DENIED;
        return HFILE_ERROR;
    }
    OpenFiles()[fd] = path;
    NativeCountFile(1);
    return fd;
}

bool IsOpen(HFILE file) {
    return file >= 0 && OpenFiles().count(file) != 0;
}

}  // namespace

HFILE _lopen(LPCSTR path, int mode) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    DWORD error = 0;
    HFILE file = Open(path, mode, &error);
    if (file == HFILE_ERROR) {
        SetLastError(error);
    }
    return file;
}

HFILE OpenFile(LPCSTR path, OFSTRUCT* info, UINT style) {
    if (!path || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    memset(info, 0, sizeof *info);
    info->cBytes = sizeof *info;
    size_t length = strlen(path);
    DWORD error = 0;
    HFILE file = HFILE_ERROR;
    if (length >= MAX_PATH) {
        error = ERROR_FILENAME_EXCED_RANGE;
    } else if (length >= OFS_MAXPATHNAME) {
        error = ERROR_INVALID_DATA;
    } else {
        memcpy(info->szPathName, path, length + 1);
        file = Open(path, (int)style, &error);
    }
    if (file == HFILE_ERROR) {
        info->nErrCode = (WORD)error;
        SetLastError(error);
    }
    return file;
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    int whence = origin == FILE_BEGIN ? SEEK_SET : origin == FILE_CURRENT ? SEEK_CUR
                 : origin == FILE_END ? SEEK_END : -1;
    if (!IsOpen(file) || whence < 0) {
        SetLastError(IsOpen(file) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    off_t position = lseek(file, offset, whence);
    if (position < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    // The platform answers with the low 32 bits of the position, taken as signed.
    return (LONG)(uint32_t)(uint64_t)position;
}

LONG _hread(HFILE file, LPVOID buffer, LONG count) {
    if (!IsOpen(file)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    if (count < 0 || (count > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    NativeReadFault fault = NativeReadFaultFor(OpenFiles()[file].c_str());
    if (fault.armed) {
        if (fault.limit < 0) {
            SetLastError(ERROR_READ_FAULT);
            return HFILE_ERROR;
        }
        if (count > fault.limit) {
            count = fault.limit;
        }
    }
    LONG total = 0;
    while (total < count) {
        ssize_t got = read(file, (char*)buffer + total, (size_t)(count - total));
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
    }
    return total;
}

HFILE _lclose(HFILE file) {
    if (!IsOpen(file)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    OpenFiles().erase(file);
    NativeCountFile(-1);
    close(file);
    return 0;
}
