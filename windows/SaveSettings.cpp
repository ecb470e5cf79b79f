#include "windows/SaveSettings.h"

#include <string.h>

namespace {

const int kNumberTextSize = 16;

bool WriteNumberKey(const SettingsFile& file, const char* path, const char* key, int value) {
    char text[kNumberTextSize];
    wsprintfA(text, "%ld", (long)value);
    return WritePrivateProfileStringA(file.section, key, text, path) != 0;
}

bool WriteAll(const SettingsFile& file, const char* path, const SaverSettings& settings) {
    const char driveText[] = {settings.Drive, '\0'};
    return WritePrivateProfileStringA(file.section, kDriveKey, driveText, path) &&
           WriteNumberKey(file, path, kDelaySetting.key, settings.Delay) &&
           WriteNumberKey(file, path, kRowsSetting.key, settings.Rows) &&
           WriteNumberKey(file, path, kWidthSetting.key, settings.Width) &&
           WriteNumberKey(file, path, kHeightSetting.key, settings.Height);
}

// No profile value can hold a line break: a read that gives this back found no key.
const char kNoValue[] = "\n";

// Whether the user's file holds one of the five keys, each of which the reader takes
// before the Windows folder's. The profile functions answer a file they cannot open as
// one without keys, so a file that cannot be read now counts as holding them.
bool UserFileHoldsAKey(const SettingsFile& file) {
    HANDLE opened = CreateFileA(file.userFileName, GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return true;
    }
    CloseHandle(opened);
    const char* const keys[] = {kDriveKey, kDelaySetting.key, kRowsSetting.key,
                                kWidthSetting.key, kHeightSetting.key};
    for (const char* key : keys) {
        char value[sizeof kNoValue];
        GetPrivateProfileStringA(file.section, key, kNoValue, value, sizeof value,
                                 file.userFileName);
        if (strcmp(value, kNoValue) != 0) {
            return true;
        }
    }
    return false;
}

// Afterwards the user's file hides none of the Windows folder's keys. A null key removes
// the whole section. A user without a file of their own has nothing to give up; asking
// the profile functions anyway could create the file. A folder in the file's place can
// neither be emptied nor hold a key, and a file that cannot be written (read-only, or
// held open by another program) hides nothing where it holds none of the keys.
bool GiveUpUserSection(const SettingsFile& file) {
    if (!file.userFileName[0]) {
        return true;
    }
    DWORD attributes = GetFileAttributesA(file.userFileName);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return true;
    }
    return WritePrivateProfileStringA(file.section, nullptr, nullptr, file.userFileName) != 0 ||
           !UserFileHoldsAKey(file);
}

// The folder of the user's file; its parent, the application data folder, exists for
// every user who has a profile.
bool MakeUserFolder(const SettingsFile& file) {
    char folder[SettingsPathSize];
    memcpy(folder, file.userFileName, sizeof folder);
    char* slash = strrchr(folder, '\\');
    if (!slash) {
        return false;
    }
    *slash = '\0';
    return CreateDirectoryA(folder, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace

int SaveSaverSettings(const SettingsFile& file, const SaverSettings& settings) {
    if (WriteAll(file, file.fileName, settings) && GiveUpUserSection(file)) {
        return 1;
    }
    if (file.userFileName[0] && MakeUserFolder(file) &&
        WriteAll(file, file.userFileName, settings)) {
        return 1;
    }
    return -1;
}
