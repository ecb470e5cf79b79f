/*
 * Puts and reads profile files directly in the Windows directory, flushing the platform's profile
 * cache before each access so that file and cache agree.
 */
#include "tests/platform/ProfileFile.h"

#include "platform/Platform.h"
#include "platform/testing/TestDrive.h"

namespace {

std::string FilePath(const char* name) {
    char folder[MAX_PATH];
    UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
    return std::string(folder, length) + "\\" + name;
}

}  // namespace

bool PutProfileFile(const char* name, const std::string* bytes) {
    // The platform may keep a profile file cached; all three arguments null flush it.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);
    std::string path = FilePath(name);
    if (!bytes) {
        return DeleteFileA(path.c_str()) || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
    }
    return TestWriteFile(path.c_str(), *bytes);
}

bool GetProfileFile(const char* name, std::string* bytes) {
    // Without the flush, keys just written through the profile calls might not be in the file yet.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);
    return TestReadFile(FilePath(name).c_str(), bytes);
}
