// Test drives on the native build: a fresh temporary folder per reset, mapped to the letter.
#include "platform/testing/TestDrive.h"

#include "platform/testing/NativeTestHooks.h"
#include "platform/testing/TempFolder.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

namespace {

// Each letter's current folder; every one made is removed when the process ends.
std::map<char, std::string>& Folders() {
    static std::map<char, std::string> byLetter;
    return byLetter;
}

// The path helpers below go through this, so they see the same drive mapping that TestDriveReset
// sets; false means there is no host path to use.
bool HostPath(const char* path, char* out, size_t size) {
    return NativeHostPath(path, out, size);
}

}  // namespace

bool TestDriveReset(char letter) {
    // One spelling of the letter, so that 't' and 'T' share a folder entry.
    char key = (char)toupper((unsigned char)letter);
    // On a letter's first reset the lookup adds an empty string, which RemoveTempFolder accepts as
    // nothing to remove.
    RemoveTempFolder(Folders()[key]);
    std::string folder = MakeTempFolder("drive");
    if (folder.empty()) {
        return false;
    }
    Folders()[key] = folder;
    NativeMapDrive(key, folder.c_str());
    return true;
}

bool TestMakeDir(const char* path) {
    char host[4096];
    return HostPath(path, host, sizeof host) && mkdir(host, 0755) == 0;
}

bool TestWriteFile(const char* path, const void* bytes, size_t size) {
    char host[4096];
    if (!HostPath(path, host, sizeof host)) {
        return false;
    }
    FILE* file = fopen(host, "wb");
    if (!file) {
        return false;
    }
    // An empty file needs no write, so `bytes` may be null when `size` is 0.
    bool ok = size == 0 || fwrite(bytes, 1, size, file) == size;
    // `fclose` comes first so that the file is closed even after a failed write; its result counts
    // because buffered bytes may only reach the file then.
    return fclose(file) == 0 && ok;
}

bool TestWriteFile(const char* path, const std::string& bytes) {
    return TestWriteFile(path, bytes.data(), bytes.size());
}

bool TestReadFile(const char* path, std::string* bytes) {
    char host[4096];
    if (!HostPath(path, host, sizeof host)) {
        return false;
    }
    FILE* file = fopen(host, "rb");
    if (!file) {
        return false;
    }
    bytes->clear();
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes->append(chunk, got);
    }
    fclose(file);
    return true;
}

bool TestPathExists(const char* path) {
    char host[4096];
    struct stat info;
    // `lstat` looks at the link itself, so a symbolic link whose target is gone still counts as
    // existing.
    return HostPath(path, host, sizeof host) && lstat(host, &info) == 0;
}

bool TestDeleteFile(const char* path) {
    char host[4096];
    return HostPath(path, host, sizeof host) && unlink(host) == 0;
}

bool TestMakeSparseFile(const char* path, uint64_t size, const std::string& head) {
    char host[4096];
    if (!HostPath(path, host, sizeof host)) {
        return false;
    }
    FILE* file = fopen(host, "wb");
    if (!file) {
        return false;
    }
    // The flush puts the head in the file before `ftruncate`, which works on the descriptor and
    // knows nothing of stdio's buffer. Extending leaves a hole that reads as zeros; a `size` below
    // the head's length cuts the head short.
    bool ok = fwrite(head.data(), 1, head.size(), file) == head.size() && fflush(file) == 0 &&
              ftruncate(fileno(file), (off_t)size) == 0;
    return fclose(file) == 0 && ok;
}
