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

// A null key removes the whole section. A user without a file of their own has nothing to
// give up; asking the profile functions anyway could create the file.
bool GiveUpUserSection(const SettingsFile& file) {
    if (!file.userFileName[0] || GetFileAttributesA(file.userFileName) == INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    return WritePrivateProfileStringA(file.section, nullptr, nullptr, file.userFileName) != 0;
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
