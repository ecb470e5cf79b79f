// The walk keeps one open listing per level, each a descriptor of its own:
//
//   levels[0]  the folder          opened by its path, once per pass
//   levels[1]  folder/a            openat(levels[0], "a")
//   levels[2]  folder/a/b\c        openat(levels[1], "b\c")   a name of four bytes
//
// Climbing out of a level closes it and goes on with the parent's listing.
//
// An entry is looked at with statx, relative to its folder and without following a link,
// before it is opened: its type (only folders and regular files go on) and its mount id
// (the mount that the folder itself is on; a bind mount of the same file system has the
// same device number but a mount id of its own). The open then makes the checks again in
// the kernel where it can: openat2 resolves the one name without following a link and
// without crossing into a mount (RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV); a kernel without
// openat2 gets openat with O_NOFOLLOW. Either way the open descriptor's type and mount
// are checked once more, so an entry swapped after the look is found out before a byte of
// it is read. A file is opened with O_NONBLOCK: should a FIFO be swapped in after the
// look, its open does not wait for a writer.
#include "linux/FolderWalk.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <unistd.h>

#include <new>

namespace {

// Files of 2 GiB or more are passed over, as the Windows saver passes them over: a size
// that does not fit the stream's LONG.
const long long kLargestFile = 0x7fffffffLL;

const unsigned kWanted = STATX_TYPE | STATX_SIZE | STATX_MNT_ID;

struct Level {
    DIR* listing;
};

bool openat2Missing = false;

}  // namespace

struct FolderWalk {
    Level levels[FolderWalkMaxDepth];
    int depth;  // open levels; levels[depth - 1] is the deepest
    bool haveMountId;
    unsigned long long mountId;  // the folder's mount, when the kernel tells it
    dev_t device;                // and its file system
    int file;                    // the open file, or -1
    int trouble;                 // errno of what the pass had to leave out; 0 none
};

namespace {

// A folder or file that could not be opened for want of the system's resources (not for
// want of permission, which the user set) leaves out what the user asked to see.
void NoteOpenFailure(FolderWalk* walk, int error) {
    if (error == EMFILE || error == ENFILE || error == ENOMEM) {
        walk->trouble = error;
    }
}

bool IsDotName(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// True when `info` lies on the walk's own mount.
bool SameMount(const FolderWalk* walk, const struct statx& info) {
    if (walk->haveMountId && (info.stx_mask & STATX_MNT_ID)) {
        return info.stx_mnt_id == walk->mountId;
    }
    return makedev(info.stx_dev_major, info.stx_dev_minor) == walk->device;
}

bool Look(int folder, const char* name, int flags, struct statx* info) {
    return statx(folder, name, flags | AT_NO_AUTOMOUNT, kWanted, info) == 0 && (info->stx_mask & STATX_TYPE);
}

// Opens `name` in `folder` as one name that is neither a link nor a mount point; -1
// otherwise.
int OpenBeneath(int folder, const char* name, int flags) {
    flags |= O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    if (!openat2Missing) {
        struct open_how how = {};
        how.flags = (unsigned long long)flags;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;
        int fd = (int)syscall(SYS_openat2, folder, name, &how, sizeof how);
        if (fd >= 0 || errno != ENOSYS) {
            return fd;
        }
        openat2Missing = true;
    }
    return openat(folder, name, flags);
}

// What an open descriptor is: the type wanted, on the walk's mount; false otherwise.
bool IsOpenAs(const FolderWalk* walk, int fd, mode_t type, long long* size) {
    struct statx info;
    if (statx(fd, "", AT_EMPTY_PATH, kWanted, &info) != 0 || !(info.stx_mask & STATX_TYPE) ||
        (info.stx_mode & S_IFMT) != type || !SameMount(walk, info)) {
        return false;
    }
    if (size) {
        *size = (long long)info.stx_size;
    }
    return true;
}

void CloseFile(FolderWalk* walk) {
    if (walk->file >= 0) {
        close(walk->file);
        walk->file = -1;
    }
}

// Opens folder `name` of the deepest level as a new level: true when it is open.
bool Push(FolderWalk* walk, const char* name) {
    if (walk->depth >= FolderWalkMaxDepth) {
        return false;
    }
    int parent = dirfd(walk->levels[walk->depth - 1].listing);
    int fd = OpenBeneath(parent, name, O_DIRECTORY);
    if (fd < 0) {
        NoteOpenFailure(walk, errno);
        return false;
    }
    DIR* listing = nullptr;
    if (!IsOpenAs(walk, fd, S_IFDIR, nullptr) || !(listing = fdopendir(fd))) {
        NoteOpenFailure(walk, errno);
        close(fd);
        return false;
    }
    walk->levels[walk->depth++].listing = listing;
    return true;
}

void Pop(FolderWalk* walk) {
    walk->depth--;
    closedir(walk->levels[walk->depth].listing);
    walk->levels[walk->depth].listing = nullptr;
}

// Opens regular file `name` of the deepest level: 1 with it open and its size stored,
// 0 when it is passed over.
int OpenFile(FolderWalk* walk, const char* name, long* size) {
    int folder = dirfd(walk->levels[walk->depth - 1].listing);
    int fd = OpenBeneath(folder, name, O_NONBLOCK);
    if (fd < 0) {
        NoteOpenFailure(walk, errno);
        return 0;
    }
    long long bytes = 0;
    if (!IsOpenAs(walk, fd, S_IFREG, &bytes) || bytes <= 0 || bytes > kLargestFile) {
        close(fd);
        return 0;
    }
    walk->file = fd;
    *size = (long)bytes;
    return 1;
}

}  // namespace

int FolderOpenProblem(const char* folder, int error) {
    struct stat info;
    if (error == ENOTDIR && stat(folder, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        return FolderNotAFolder;
    }
    return error;
}

FolderWalk* FolderWalkCreate(const char* folder) {
    if (!folder) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        errno = FolderOpenProblem(folder, errno);
        return nullptr;
    }
    struct statx info;
    if (statx(fd, "", AT_EMPTY_PATH, kWanted, &info) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    FolderWalk* walk = new (std::nothrow) FolderWalk();
    DIR* listing = walk ? fdopendir(fd) : nullptr;
    if (!listing) {
        int error = walk ? errno : ENOMEM;
        close(fd);
        delete walk;
        errno = error;
        return nullptr;
    }
    walk->haveMountId = (info.stx_mask & STATX_MNT_ID) != 0;
    walk->mountId = info.stx_mnt_id;
    walk->device = makedev(info.stx_dev_major, info.stx_dev_minor);
    walk->file = -1;
    walk->levels[0].listing = listing;
    walk->depth = 1;
    return walk;
}

int FolderWalkNextFile(FolderWalk* walk, long* size) {
    if (!walk) {
        return 0;
    }
    CloseFile(walk);
    while (walk->depth > 0) {
        DIR* listing = walk->levels[walk->depth - 1].listing;
        errno = 0;
        struct dirent* entry = readdir(listing);
        if (!entry) {
            if (errno != 0) {
                walk->trouble = errno;
                return -1;
            }
            Pop(walk);
            continue;
        }
        const char* name = entry->d_name;
        unsigned char type = entry->d_type;
        // Links, FIFOs, sockets and devices are known from the listing and passed over
        // without a look; the rest is looked at before it is opened.
        if (IsDotName(name) || (type != DT_DIR && type != DT_REG && type != DT_UNKNOWN)) {
            continue;
        }
        struct statx info;
        if (!Look(dirfd(listing), name, AT_SYMLINK_NOFOLLOW, &info) || !SameMount(walk, info)) {
            continue;
        }
        mode_t mode = info.stx_mode & S_IFMT;
        if (mode == S_IFDIR) {
            Push(walk, name);
        } else if (mode == S_IFREG && info.stx_size > 0 && (long long)info.stx_size <= kLargestFile &&
                   OpenFile(walk, name, size) > 0) {
            return 1;
        }
    }
    return 0;
}

int FolderWalkRead(FolderWalk* walk, void* buffer, int count) {
    if (!walk || walk->file < 0 || count < 0) {
        return -1;
    }
    int total = 0;
    while (total < count) {
        ssize_t got = read(walk->file, (char*)buffer + total, (size_t)(count - total));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        total += (int)got;
    }
    return total;
}

int FolderWalkReadReady(FolderWalk* walk, void* buffer, int count) {
    if (!walk || walk->file < 0 || count <= 0) {
        return 0;
    }
    int total = 0;
    while (total < count) {
        iovec piece = {(char*)buffer + total, (size_t)(count - total)};
        // At the file's position, as read(); EAGAIN when the next page is not in memory,
        // EOPNOTSUPP where the file system cannot say (FUSE, some network file systems).
        ssize_t got = preadv2(walk->file, &piece, 1, -1, RWF_NOWAIT);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        total += (int)got;
    }
    return total;
}

int FolderWalkTrouble(const FolderWalk* walk) {
    return walk ? walk->trouble : 0;
}

void FolderWalkDestroy(FolderWalk* walk) {
    if (!walk) {
        return;
    }
    CloseFile(walk);
    while (walk->depth > 0) {
        Pop(walk);
    }
    delete walk;
}

namespace {

void* BeginPass(const void* context, int* error) {
    FolderWalk* walk = FolderWalkCreate(((const FolderSource*)context)->folder.c_str());
    if (!walk) {
        *error = errno ? errno : EIO;
    }
    return walk;
}

int NextPassFile(void* pass, LONG* size) {
    long bytes = 0;
    int result = FolderWalkNextFile((FolderWalk*)pass, &bytes);
    *size = result > 0 ? (LONG)bytes : 0;
    return result;
}

int ReadPass(void* pass, void* buffer, int count) {
    return FolderWalkRead((FolderWalk*)pass, buffer, count);
}

int ReadReadyPass(void* pass, void* buffer, int count) {
    return FolderWalkReadReady((FolderWalk*)pass, buffer, count);
}

void EndPass(void* pass) {
    FolderWalkDestroy((FolderWalk*)pass);
}

int PassTrouble(void* pass) {
    return FolderWalkTrouble((const FolderWalk*)pass);
}

}  // namespace

void FolderSourceInit(FolderSource* source, const std::string& folder) {
    source->source = FileSource{BeginPass, NextPassFile, ReadPass, EndPass, source, ReadReadyPass, PassTrouble};
    source->folder = folder;
}
