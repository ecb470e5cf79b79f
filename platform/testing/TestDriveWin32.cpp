// Test drives under Wine (or Windows): the letters are mapped to empty folders by the
// wine-run wrapper; a reset deletes whatever an earlier case left on them.
#include "platform/testing/TestDrive.h"

#include "platform/Platform.h"

namespace {

// Empties the folder depth first but leaves the folder itself, which the caller removes if it is
// to go; that way a drive root can be passed too.
void RemoveContents(const std::string& folder) {
    WIN32_FIND_DATAA data;
    std::string pattern = folder + "\\*.*";
    HANDLE find = FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        std::string name = data.cFileName;
        // Following these would recurse into the same folder again or climb to its parent.
        if (name == "." || name == "..") {
            continue;
        }
        std::string path = folder + "\\" + name;
        // A read-only file cannot be deleted, so its attributes are reset first. The tests below
        // use the attributes from the listing, which this call does not change.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        // Only a real directory is entered. A junction or directory link is a reparse point:
        // entering it would delete files outside the drive, so the branch after this removes just
        // the link.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
            RemoveContents(path);
            RemoveDirectoryA(path.c_str());
        } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            RemoveDirectoryA(path.c_str());
        } else {
            DeleteFileA(path.c_str());
        }
    } while (FindNextFileA(find, &data));
    FindClose(find);
}

}  // namespace

bool TestDriveReset(char letter) {
    // No backslash here, since RemoveContents adds its own: "T:" becomes "T:\*.*". GetDriveTypeA,
    // in contrast, wants the root with its trailing backslash.
    char root[3] = {letter, ':', 0};
    char probe[4] = {letter, ':', '\\', 0};
    if (GetDriveTypeA(probe) == DRIVE_NO_ROOT_DIR) {
        return false;
    }
    RemoveContents(root);
    return true;
}

bool TestMakeDir(const char* path) {
    return CreateDirectoryA(path, nullptr) != 0;
}

bool TestWriteFile(const char* path, const void* bytes, size_t size) {
    // Shared, so that a test can change a file that the code under test holds open.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    // WriteFile takes a 32-bit count. Comparing `written` with the full `size` makes a larger
    // buffer fail: 4 GiB + 10 bytes would be cut to 10, which is not equal to `size`.
    bool ok = size == 0 || (WriteFile(file, bytes, (DWORD)size, &written, nullptr) && written == size);
    // Closing comes first in the condition, so the handle is released even when the write failed.
    return CloseHandle(file) && ok;
}

bool TestWriteFile(const char* path, const std::string& bytes) {
    return TestWriteFile(path, bytes.data(), bytes.size());
}

bool TestReadFile(const char* path, std::string* bytes) {
    // Sharing for writing lets this open a file that still has a writing handle elsewhere,
    // provided that handle allows readers.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bytes->clear();
    char chunk[65536];
    DWORD got = 0;
    // At the end of the file ReadFile succeeds with 0 bytes, so `got` must be tested as well.
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        bytes->append(chunk, got);
    }
    CloseHandle(file);
    return true;
}

bool TestPathExists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool TestDeleteFile(const char* path) {
    return DeleteFileA(path) != 0;
}

bool TestMakeSparseFile(const char* path, uint64_t size, const std::string& head) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    // Marked sparse, the end can be set gigabytes out without writing them (Wine's files
    // are sparse on the host anyway).
    DWORD returned = 0;
    // The result is not checked: where the file cannot be marked sparse, the steps below still set
    // its size, only at the cost of disk space.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    DWORD written = 0;
    LARGE_INTEGER end;
    end.QuadPart = (LONGLONG)size;
    // The order counts: SetEndOfFile cuts or extends the file at the current position, so the
    // pointer moves to `size` only after the head is written at the start.
    bool ok = WriteFile(file, head.data(), (DWORD)head.size(), &written, nullptr) &&
              written == head.size() && SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
              SetEndOfFile(file);
    return CloseHandle(file) && ok;
}
