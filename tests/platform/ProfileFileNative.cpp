/*
 * Keeps profile files as ordinary files in a temporary folder and names that folder to the native
 * settings layer before each access.
 */
#include "tests/platform/ProfileFile.h"

#include "platform/testing/NativeTestHooks.h"
#include "platform/testing/TempFolder.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// One private folder per test process, made on first use and removed at exit.
std::string FilePath(const char* name) {
    static const std::string folder = MakeTempFolder("windows");
    NativeSetSettingsFolder(folder.c_str());
    return folder + "/" + name;
}

}  // namespace

bool PutProfileFile(const char* name, const std::string* bytes) {
    std::string path = FilePath(name);
    if (!bytes) {
        // A file that was not there counts as removed too.
        return remove(path.c_str()) == 0 || access(path.c_str(), F_OK) != 0;
    }
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    // fwrite returns 0 for an item of size 0, which would look like a failure, so empty bytes skip
    // it.
    bool ok = bytes->empty() || fwrite(bytes->data(), bytes->size(), 1, file) == 1;
    // Closed even after a failed write; buffered bytes may fail only here.
    return fclose(file) == 0 && ok;
}

bool GetProfileFile(const char* name, std::string* bytes) {
    FILE* file = fopen(FilePath(name).c_str(), "rb");
    if (!file) {
        return false;
    }
    bytes->clear();
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes->append(buffer, count);
    }
    fclose(file);
    return true;
}
