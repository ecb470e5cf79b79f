// The walker keeps the listing handle of every open level and one shared path buffer:
//
//   path:  T:\games\saves\slot1 NUL
//          |  |     |     |
//          |  |     |     levels[3].pathLength = 20
//          |  |     levels[2].pathLength = 14
//          |  levels[1].pathLength = 8
//          levels[0].pathLength = 2 (the root "T:")
//
// Climbing out of a level cuts the buffer back to the parent's length and continues the
// parent's open listing, so nothing is ever re-read or rebuilt.
#include "core/DirWalker.h"

#include <string.h>

namespace {

const char kAllEntries[] = "\\*.*";
const int kAllEntriesLength = 4;

bool IsDotName(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

bool IsDirectory(const WIN32_FIND_DATAA& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Junctions, symbolic links and mount points carry the reparse-point bit; entering them
// could walk a link to its own folder until the level limit, so they are not entered.
bool IsLinkedDirectory(const WIN32_FIND_DATAA& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Files of a synced cloud folder that are not on the disk: opening or reading one makes
// the system fetch it over the network, gigabytes of it perhaps, while the saver waits.
const DWORD kNotOnDisk = FILE_ATTRIBUTE_OFFLINE | 0x00040000   // FILE_ATTRIBUTE_RECALL_ON_OPEN
                         | 0x00400000;                         // FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS

bool IsNotOnDisk(const WIN32_FIND_DATAA& data) {
    return (data.dwFileAttributes & kNotOnDisk) != 0;
}

// A name's length, or MAX_PATH when it has none of the platform's: no NUL within the
// buffer of a listing entry. With UTF-8 as the code page a name of up to 255 characters
// can take more bytes than the entry holds, and such a name names nothing it can open.
int NameLength(const char* name) {
    return (int)strnlen(name, MAX_PATH);
}

}  // namespace

DirWalker* WalkerCreate(const char* rootPath, const char* name) {
    if (!rootPath || !name || NameLength(name) >= MAX_PATH) {
        return nullptr;
    }
    int rootLength = (int)strnlen(rootPath, WalkerPathSize);
    if (rootLength + kAllEntriesLength >= WalkerPathSize) {
        return nullptr;
    }
    DirWalker* walker = (DirWalker*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(DirWalker));
    if (!walker) {
        return nullptr;
    }
    memcpy(walker->path, rootPath, rootLength);
    walker->path[rootLength] = 0;
    if (WalkerPush(walker, name) > 0) {
        return walker;
    }
    return WalkerDestroy(walker);
}

int WalkerPush(DirWalker* walker, const char* name) {
    if (!walker || !name || IsDotName(name) || walker->depth >= WalkerMaxDepth) {
        return 0;
    }
    int oldLength = (int)strlen(walker->path);
    int length = oldLength;
    if (name[0]) {
        int nameLength = NameLength(name);
        if (nameLength >= MAX_PATH) {
            return 0;
        }
        // Room for "\name", the listing pattern and the NUL; a deeper path is skipped
        // like a directory that cannot be listed.
        if (length + 1 + nameLength + kAllEntriesLength >= WalkerPathSize) {
            return 0;
        }
        walker->path[length++] = '\\';
        memcpy(walker->path + length, name, nameLength);
        length += nameLength;
        walker->path[length] = 0;
    }
    WalkLevel* level = &walker->levels[walker->depth];
    level->findHandle = nullptr;
    level->pathLength = length;
    memcpy(walker->path + length, kAllEntries, kAllEntriesLength + 1);
    level->findHandle = FindFirstFileA(walker->path, &walker->findData);
    walker->path[length] = 0;
    if (level->findHandle == INVALID_HANDLE_VALUE) {
        walker->path[oldLength] = 0;
        level->findHandle = nullptr;
        level->pathLength = 0;
        return 0;
    }
    walker->depth++;
    if (IsDirectory(walker->findData) && IsDotName(walker->findData.cFileName)) {
        return WalkerNextEntry(walker);
    }
    return 1;
}

int WalkerPop(DirWalker* walker) {
    if (!walker || walker->depth <= 0) {
        return 0;
    }
    walker->depth--;
    WalkLevel* level = &walker->levels[walker->depth];
    if (level->findHandle && level->findHandle != INVALID_HANDLE_VALUE) {
        FindClose(level->findHandle);
    }
    level->findHandle = nullptr;
    level->pathLength = 0;
    if (walker->depth == 0) {
        return 0;
    }
    walker->path[walker->levels[walker->depth - 1].pathLength] = 0;
    return 1;
}

int WalkerNextEntry(DirWalker* walker) {
    if (!walker || walker->depth <= 0) {
        return 0;
    }
    WalkLevel* level = &walker->levels[walker->depth - 1];
    for (;;) {
        if (!FindNextFileA(level->findHandle, &walker->findData)) {
            return GetLastError() == ERROR_NO_MORE_FILES ? 0 : -1;
        }
        if (!IsDirectory(walker->findData) || !IsDotName(walker->findData.cFileName)) {
            return 1;
        }
    }
}

int WalkerAdvance(DirWalker* walker) {
    if (!walker) {
        return 0;
    }
    for (;;) {
        int result = WalkerNextEntry(walker);
        if (result != 0) {
            return result;
        }
        if (WalkerPop(walker) == 0) {
            return 0;
        }
    }
}

int WalkerFilePath(DirWalker* walker, const char* name, char* out, int outSize) {
    if (!walker || walker->depth <= 0 || !name || !out) {
        return 0;
    }
    int directoryLength = walker->levels[walker->depth - 1].pathLength;
    int nameLength = NameLength(name);
    if (nameLength >= MAX_PATH || directoryLength + 1 + nameLength >= outSize) {
        return -1;
    }
    memcpy(out, walker->path, directoryLength);
    out[directoryLength] = '\\';
    memcpy(out + directoryLength + 1, name, nameLength);
    out[directoryLength + 1 + nameLength] = 0;
    return 1;
}

int WalkerNextFile(DirWalker* walker, char* out, int outSize) {
    if (!walker || walker->depth <= 0) {
        return 0;
    }
    for (;;) {
        while (IsDirectory(walker->findData)) {
            int depth = walker->depth;
            int result = IsLinkedDirectory(walker->findData) || IsNotOnDisk(walker->findData)
                             ? 0
                             : WalkerPush(walker, walker->findData.cFileName);
            if (result < 0) {
                return result;
            }
            if (result > 0) {
                continue;
            }
            if (walker->depth > depth && WalkerPop(walker) <= 0) {
                return 0;
            }
            result = WalkerAdvance(walker);
            if (result <= 0) {
                return result;
            }
        }
        // A file that is not on the disk, or whose path would not fit the caller's buffer,
        // is passed over as if it could not be opened.
        if (!IsNotOnDisk(walker->findData) &&
            WalkerFilePath(walker, walker->findData.cFileName, out, outSize) > 0) {
            walker->listedSize = (ULONGLONG)walker->findData.nFileSizeHigh << 32 | walker->findData.nFileSizeLow;
            walker->listedLink = (walker->findData.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
            return WalkerAdvance(walker);
        }
        int result = WalkerAdvance(walker);
        if (result <= 0) {
            return result;
        }
    }
}

DirWalker* WalkerDestroy(DirWalker* walker) {
    if (!walker) {
        return nullptr;
    }
    while (WalkerPop(walker) > 0) {
    }
    HeapFree(GetProcessHeap(), 0, walker);
    return nullptr;
}
