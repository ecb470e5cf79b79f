#include "core/SettingsStore.h"

#include "windows/host/ScreenSaverHost.h"
#include "windows/resources/ResourceIds.h"

char SettingsSection[SettingsSectionSize];
char SettingsFileName[SettingsFileNameSize];

namespace {

const int kDriveTextSize = 50;

// GetPrivateProfileIntA gives the number as a UINT; the settings are signed, so a value
// such as "-5" reads as -5 and ends at the key's minimum.
int Read(const SettingRange& setting) {
    int value = (int)GetPrivateProfileIntA(SettingsSection, setting.key, setting.defaultValue,
                                           SettingsFileName);
    return LimitSetting(setting, value);
}

}  // namespace

void LoadSaverSettings(int* delay, int* rows, char* drive, int* width, int* height) {
    LoadStringA(hMainInstance, IDS_SECTION, SettingsSection, SettingsSectionSize);
    LoadStringA(hMainInstance, IDS_INI_FILE, SettingsFileName, SettingsFileNameSize);

    *delay = Read(kDelaySetting);
    *rows = Read(kRowsSetting);

    // A Drive key with an empty value gives the character 0: the default is only for a
    // missing key.
    char driveText[kDriveTextSize];
    GetPrivateProfileStringA(SettingsSection, kDriveKey, kDriveDefault, driveText, kDriveTextSize,
                             SettingsFileName);
    *drive = driveText[0];

    *width = Read(kWidthSetting);
    *height = Read(kHeightSetting);
}
