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

#include <mutex>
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

// Indexed by descriptor. The stream's reader thread and the main thread (the dialog's
// drive check, tests) open files at the same time, so the table is kept under a lock,
// which is never held across a system call: a read that stalls holds no other file. A
// record is used only by the thread that opened its file, which takes a copy and puts
// it back. Made once and never destroyed: a reader blocked in a read may go on while
// the process ends and runs its static destructors.
struct FileTable {
    std::mutex lock;
    std::vector<OpenRecord> files;
};

FileTable& OpenFiles() {
    static FileTable* table = new FileTable;
    return *table;
}

// A copy of the record of an open file; false when `file` is none.
bool LoadRecord(HFILE file, OpenRecord* record) {
    FileTable& table = OpenFiles();
    std::lock_guard<std::mutex> held(table.lock);
    if (file < 0 || (size_t)file >= table.files.size() || !table.files[(size_t)file].open) {
        return false;
    }
    *record = table.files[(size_t)file];
    return true;
}

void StoreRecord(HFILE file, const OpenRecord& record) {
    FileTable& table = OpenFiles();
    std::lock_guard<std::mutex> held(table.lock);
    if ((size_t)file >= table.files.size()) {
        table.files.resize((size_t)file + 1);
    }
    table.files[(size_t)file] = record;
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
    OpenRecord record = {};
    record.open = true;
    record.sizeFresh = true;
    record.size = info.st_size;
    record.position = 0;
#if VELLOMAR_PLATFORM_TESTING
    record.path = path;
#endif
    StoreRecord(fd, record);
    return fd;
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    OpenRecord held;
    OpenRecord* record = &held;
    if (!LoadRecord(file, record)) {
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
            StoreRecord(file, held);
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
    StoreRecord(file, held);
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
    OpenRecord held;
    OpenRecord* record = &held;
    if (!LoadRecord(file, record)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    if (count < 0 || (count > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    record->sizeFresh = false;
    StoreRecord(file, held);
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
            StoreRecord(file, held);
            SetLastError(ERROR_READ_FAULT);
            return HFILE_ERROR;
        }
        if (got == 0) {
            break;
        }
        total += (LONG)got;
        record->position += got;
    }
    StoreRecord(file, held);
    return total;
}

DWORD GetFileSize(HANDLE handle, DWORD* high) {
    OpenRecord record;
    struct stat info;
    if (!LoadRecord((HFILE)(INT_PTR)handle, &record) || fstat((HFILE)(INT_PTR)handle, &info) != 0) {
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
    OpenRecord record;
    if (!LoadRecord(file, &record)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return HFILE_ERROR;
    }
    // Marked closed before the descriptor is given back, which another thread's open may
    // then have at once.
    StoreRecord(file, OpenRecord{});
    close(file);
    return 0;
}

#if VELLOMAR_PLATFORM_TESTING
int NativeOpenFiles(void) {
    FileTable& table = OpenFiles();
    std::lock_guard<std::mutex> held(table.lock);
    int open = 0;
    for (const OpenRecord& record : table.files) {
        open += record.open;
    }
    return open;
}
#endif
