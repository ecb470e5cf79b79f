// Drive letters served by host folders. A Windows path "T:\a\b" names <folder of T>/a/b;
// a path without a served letter names nothing (there is no current drive natively).
#include "platform/native/NativeDrives.h"
#if VELLOMAR_PLATFORM_TESTING
#include "platform/testing/NativeTestHooks.h"
#endif

#include <ctype.h>
#include <string.h>

#include <mutex>
#include <string>

namespace {

// Paths are turned into host paths by the stream's reader thread and by the main thread.
// Made once and never destroyed: a reader blocked in a read may go on while the process
// ends and runs its static destructors.
struct DriveFolders {
    std::mutex lock;
    std::string folders[26];
};

DriveFolders& Drives() {
    static DriveFolders* drives = new DriveFolders;
    return *drives;
}

#if VELLOMAR_PLATFORM_TESTING
void SetFolder(char letter, const std::string& folder) {
    DriveFolders& drives = Drives();
    std::lock_guard<std::mutex> held(drives.lock);
    drives.folders[toupper((unsigned char)letter) - 'A'] = folder;
}
#endif

std::string Folder(char letter) {
    DriveFolders& drives = Drives();
    std::lock_guard<std::mutex> held(drives.lock);
    return drives.folders[toupper((unsigned char)letter) - 'A'];
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

#if VELLOMAR_PLATFORM_TESTING
// Tests serve a letter from a folder as it is given, and take it away again.
void NativeMapDrive(char letter, const char* folder) {
    if (IsLetter(letter)) {
        SetFolder(letter, folder ? folder : "");
    }
}
#endif

bool NativeHostPath(const char* path, char* out, size_t outSize) {
    if (!path || !out || outSize == 0 || !IsLetter(path[0]) || path[1] != ':') {
        return false;
    }
    const std::string folder = Folder(path[0]);
    if (folder.empty()) {
        return false;
    }
    std::string host = folder;
    bool separator = true;  // the folder ends a component; a name starts a new one
    for (const char* c = path + 2; *c; c++) {
        if (*c == '\\' || *c == '/') {
            separator = true;
            continue;
        }
        if (separator) {
            if (host.back() != '/') {  // the folder "/" ends in one already
                host += '/';
            }
            separator = false;
        }
        host += *c;
    }
    if (host.size() >= outSize) {
        return false;
    }
    memcpy(out, host.c_str(), host.size() + 1);
    return true;
}

bool NativeIsDriveRoot(const char* path) {
    if (!path || !IsLetter(path[0]) || path[1] != ':') {
        return false;
    }
    for (const char* c = path + 2; *c; c++) {
        if (*c != '\\' && *c != '/') {
            return false;
        }
    }
    return true;
}
