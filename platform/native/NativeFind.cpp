// Directory listing over readdir. Entries come in the host's order, with "." and ".."
// first in a subdirectory and absent at a drive root, as the platform lists them. Only
// the attributes and the name of an entry are filled in; sizes and times stay zero, so
// that a listing costs no stat call for plain files and directories. The one pattern
// listed is "folder\*.*", every entry of a folder; any other is refused with
// ERROR_INVALID_PARAMETER.
//
// Attributes: a directory gives FILE_ATTRIBUTE_DIRECTORY; a symbolic link to a directory
// gives FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, as Wine shows it, and so
// does a directory on another file system than the one listed, as the platform shows a
// mount point: the walker enters neither, so a walk stays on its own file system and
// inside its own tree. Files and links to files give FILE_ATTRIBUTE_ARCHIVE (_lopen does
// not follow a link). Dangling links, link loops, and FIFOs, sockets and device nodes
// are left out: the platform's listings hold files and directories only, and opening a
// FIFO waits for a writer while opening a device can do what the device does on open.
//
// A directory costs one stat, for its device; a plain file none.
#include "platform/native/NativeDrives.h"
#include "platform/native/Win32Subset.h"
#if VELLOMAR_PLATFORM_TESTING
#include "platform/testing/NativeFaults.h"
#include "platform/testing/NativeTestHooks.h"
#endif

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <unordered_set>

namespace {

const char kAllEntries[] = "\\*.*";

struct NativeFind {
    DIR* dir;
    dev_t device;           // the file system of the directory listed
    std::string directory;  // the Windows path listed
    int dotsLeft;           // "." and ".." still to list (2 in a subdirectory, 0 at a root)
    int returned;           // entries handed out so far
    bool ended;
#if VELLOMAR_PLATFORM_TESTING
    NativeListingFault fault = {false, 0, 0};
#endif
};

// The listings open, so that a handle that is none is refused. Shared by the stream's
// reader thread and the main thread; each listing is used by the one thread that opened
// it. Made once and never destroyed: a reader may go on while the process ends and runs
// its static destructors.
struct LiveListings {
    std::mutex lock;
    std::unordered_set<NativeFind*> set;
};

LiveListings& Live() {
    static LiveListings* live = new LiveListings;
    return *live;
}

void AddLive(NativeFind* find) {
    std::lock_guard<std::mutex> held(Live().lock);
    Live().set.insert(find);
}

bool IsLive(NativeFind* find) {
    std::lock_guard<std::mutex> held(Live().lock);
    return Live().set.count(find) != 0;
}

void RemoveLive(NativeFind* find) {
    std::lock_guard<std::mutex> held(Live().lock);
    Live().set.erase(find);
}

DWORD ErrorFromErrno(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        default:
            return ERROR_PATH_NOT_FOUND;
    }
}

// A name too long for cFileName (only a disguise can give one: host names have at most
// 255 bytes) fills it with no terminator.
void Fill(WIN32_FIND_DATAA* data, DWORD attributes, const char* name) {
    memset(data, 0, sizeof *data);
    data->dwFileAttributes = attributes;
    size_t length = strlen(name);
    if (length > sizeof data->cFileName) {
        length = sizeof data->cFileName;
    }
    memcpy(data->cFileName, name, length);
}

// The attributes of a directory entry, or 0 when it is to be left out; a file's size
// through `size` (0 for the rest), as a listing on the platform tells it. A file that is
// gone by the time it is measured is left out, as a dangling link is.
DWORD EntryAttributes(const NativeFind* find, const struct dirent* entry, off_t* size) {
    int folder = dirfd(find->dir);
    unsigned char type = entry->d_type;
    struct stat info;
    bool haveInfo = false;
    *size = 0;
    if (type == DT_UNKNOWN || type == DT_DIR) {
        if (fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            return 0;
        }
        haveInfo = true;
        type = S_ISDIR(info.st_mode)   ? DT_DIR
               : S_ISLNK(info.st_mode) ? DT_LNK
               : S_ISREG(info.st_mode) ? DT_REG
                                       : DT_FIFO;  // or a socket or device: all left out
    }
    switch (type) {
        case DT_DIR:
            return haveInfo && info.st_dev != find->device
                       ? FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT
                       : FILE_ATTRIBUTE_DIRECTORY;
        case DT_LNK:
            if (fstatat(folder, entry->d_name, &info, 0) != 0) {
                return 0;
            }
            if (S_ISDIR(info.st_mode)) {
                return FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
            }
            *size = info.st_size;
            return S_ISREG(info.st_mode) ? FILE_ATTRIBUTE_ARCHIVE : 0;
        case DT_REG:
            if (!haveInfo && fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                return 0;
            }
            *size = info.st_size;
            return FILE_ATTRIBUTE_ARCHIVE;
        default:
            return 0;
    }
}

// 1 with the next entry in `data`, 0 at the end, -1 with the error in `*error`.
int NextEntry(NativeFind* find, WIN32_FIND_DATAA* data, DWORD* error) {
#if VELLOMAR_PLATFORM_TESTING
    if (find->fault.armed && find->returned >= find->fault.entries) {
        *error = find->fault.error;
        return -1;
    }
#endif
    if (find->dotsLeft > 0) {
        Fill(data, FILE_ATTRIBUTE_DIRECTORY, find->dotsLeft == 2 ? "." : "..");
        find->dotsLeft--;
        find->returned++;
        return 1;
    }
    while (!find->ended) {
        errno = 0;
        struct dirent* entry = readdir(find->dir);
        if (!entry) {
            if (errno != 0) {
                *error = ERROR_READ_FAULT;
                return -1;
            }
            find->ended = true;
            break;
        }
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
            continue;
        }
        off_t size = 0;
        DWORD attributes = EntryAttributes(find, entry, &size);
        if (attributes == 0) {
            continue;
        }
#if VELLOMAR_PLATFORM_TESTING
        NativeEntryDisguise disguise = NativeEntryDisguiseFor(find->directory.c_str(), name);
        if (disguise.armed) {
            attributes |= disguise.attributes;
            if (disguise.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                size = 0;
            }
            if (disguise.name) {
                name = disguise.name;
            }
        }
#endif
        Fill(data, attributes, name);
        data->nFileSizeHigh = (DWORD)((uint64_t)size >> 32);
        data->nFileSizeLow = (DWORD)size;
        find->returned++;
        return 1;
    }
    return 0;
}

void CloseFind(NativeFind* find) {
    RemoveLive(find);
    closedir(find->dir);
    delete find;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* findData) {
    if (!pattern || !findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    size_t length = strlen(pattern);
    size_t suffixLength = sizeof kAllEntries - 1;
    if (length < suffixLength || strcmp(pattern + length - suffixLength, kAllEntries) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string directory(pattern, length - suffixLength);
#if VELLOMAR_PLATFORM_TESTING
    NativeListingFault fault = NativeListingFaultFor(directory.c_str());
    if (fault.armed && fault.entries <= 0) {
        SetLastError(fault.error);
        return INVALID_HANDLE_VALUE;
    }
#endif
    char host[PATH_MAX];
    if (!NativeHostPath(directory.c_str(), host, sizeof host)) {
        SetLastError(directory.size() >= sizeof host ? ERROR_FILENAME_EXCED_RANGE
                                                     : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = opendir(host);
    if (!dir) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat info;
    if (fstat(dirfd(dir), &info) != 0) {
        closedir(dir);
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    NativeFind* find = new NativeFind{dir, info.st_dev, directory,
                                      NativeIsDriveRoot(directory.c_str()) ? 0 : 2, 0, false};
#if VELLOMAR_PLATFORM_TESTING
    find->fault = fault;
#endif
    AddLive(find);
    DWORD error = ERROR_FILE_NOT_FOUND;
    int found = NextEntry(find, findData, &error);
    if (found <= 0) {
        CloseFind(find);
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    return (HANDLE)find;
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* findData) {
    NativeFind* find = (NativeFind*)handle;
    if (!find || !IsLive(find) || !findData) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD error = ERROR_NO_MORE_FILES;
    if (NextEntry(find, findData, &error) > 0) {
        return TRUE;
    }
    SetLastError(error);
    return FALSE;
}

BOOL FindClose(HANDLE handle) {
    NativeFind* find = (NativeFind*)handle;
    if (!find || !IsLive(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    CloseFind(find);
    return TRUE;
}

#if VELLOMAR_PLATFORM_TESTING
int NativeOpenListings(void) {
    std::lock_guard<std::mutex> held(Live().lock);
    return (int)Live().set.size();
}
#endif
