#include "core/SettingsStore.h"

#include "core/StringIds.h"

namespace {

const int kDriveTextSize = 50;

// GetPrivateProfileIntA gives the number as a UINT; the settings are signed, so a value
// such as "-5" reads as -5 and ends at the key's minimum.
int Read(const SettingsFile& file, const SettingRange& setting) {
    int value = (int)GetPrivateProfileIntA(file.section, setting.key, setting.defaultValue,
                                           file.fileName);
    return LimitSetting(setting, value);
}

}  // namespace

SettingsFile LoadSettingsFile(HINSTANCE module) {
    SettingsFile file = {};
    LoadStringA(module, IDS_SECTION, file.section, SettingsSectionSize);
    LoadStringA(module, IDS_INI_FILE, file.fileName, SettingsFileNameSize);
    return file;
}

SaverSettings LoadSaverSettings(const SettingsFile& file) {
    SaverSettings settings = {};
    settings.Delay = Read(file, kDelaySetting);
    settings.Rows = Read(file, kRowsSetting);

    // A Drive key with an empty value gives the character 0: the default is only for a
    // missing key.
    char driveText[kDriveTextSize];
    GetPrivateProfileStringA(file.section, kDriveKey, kDriveDefault, driveText, kDriveTextSize,
                             file.fileName);
    settings.Drive = driveText[0];

    settings.Width = Read(file, kWidthSetting);
    settings.Height = Read(file, kHeightSetting);
    return settings;
}
