#include "core/SettingsStore.h"

#include "core/StringIds.h"

#include <string.h>

namespace {

const int kDriveTextSize = 50;
// The user's file lives in a folder of the program's own under the roaming application
// data folder, as programs keep their per-user settings.
const char kUserFolderVariable[] = "APPDATA";
const char kUserFolderName[] = "\\Vellomar\\";

// GetPrivateProfileIntA gives the number as a UINT; the settings are signed, so a value
// such as "-5" reads as -5 and ends at the key's minimum. The Windows folder's value is
// the default of the user's file.
int Read(const SettingsFile& file, const SettingRange& setting) {
    UINT value = GetPrivateProfileIntA(file.section, setting.key, setting.defaultValue,
                                       file.fileName);
    if (file.userFileName[0]) {
        value = GetPrivateProfileIntA(file.section, setting.key, (INT)value, file.userFileName);
    }
    return LimitSetting(setting, (int)value);
}

}  // namespace

SettingsFile LoadSettingsFile(HINSTANCE module) {
    SettingsFile file = {};
    LoadStringA(module, IDS_SECTION, file.section, SettingsSectionSize);
    LoadStringA(module, IDS_INI_FILE, file.fileName, SettingsFileNameSize);

    // The result counts the terminator when the buffer is too small: only a result below
    // the size is a whole value.
    DWORD length = GetEnvironmentVariableA(kUserFolderVariable, file.userFileName, SettingsPathSize);
    const size_t folderLength = sizeof kUserFolderName - 1;
    const size_t nameLength = strlen(file.fileName);
    if (length == 0 || length >= SettingsPathSize ||
        length + folderLength + nameLength >= SettingsPathSize || nameLength == 0) {
        file.userFileName[0] = '\0';
    } else {
        // Each part copied to its place with its length known (checked above): the name is
        // a field of this same record, and an append that searches for the path's end
        // cannot be shown not to overlap it.
        char* end = file.userFileName + length;
        memcpy(end, kUserFolderName, folderLength);
        memcpy(end + folderLength, file.fileName, nameLength + 1);
    }
    return file;
}

SaverSettings LoadSaverSettings(const SettingsFile& file) {
    SaverSettings settings = {};
    for (const NumberSetting& number : kNumberSettings) {
        settings.*number.field = Read(file, *number.range);
    }

    char shared[kDriveTextSize];
    GetPrivateProfileStringA(file.section, kDriveKey, kDriveDefault, shared, kDriveTextSize,
                             file.fileName);
    char driveText[kDriveTextSize];
    if (file.userFileName[0]) {
        GetPrivateProfileStringA(file.section, kDriveKey, shared, driveText, kDriveTextSize,
                                 file.userFileName);
    } else {
        memcpy(driveText, shared, sizeof driveText);
    }
    // An empty value would name no drive at all, and the saver would read the root of
    // whatever drive is current; it stands for the default drive instead.
    settings.Drive = driveText[0] ? driveText[0] : kDriveDefault[0];
    return settings;
}
