#include "settings/SettingsStore.h"

#include "host/ScreenSaverHost.h"
#include "resources/ResourceIds.h"

char SettingsSection[SettingsSectionSize];
char SettingsFileName[SettingsFileNameSize];

namespace {

enum {
    DriveTextSize = 50,
};

// GetPrivateProfileIntA gives the number as a UINT; the settings are signed, so a value
// such as "-5" reads as -5 and ends at the key's minimum.
int ReadInt(const char* key, int defaultValue) {
    return (int)GetPrivateProfileIntA(SettingsSection, key, defaultValue, SettingsFileName);
}

int Limit(int value, int low, int high) {
    if (value > high) {
        value = high;
    }
    if (value < low) {
        value = low;
    }
    return value;
}

}  // namespace

void LoadSaverSettings(int* delay, int* rows, char* drive, int* width, int* height) {
    LoadStringA(hMainInstance, IDS_SECTION, SettingsSection, SettingsSectionSize);
    LoadStringA(hMainInstance, IDS_INI_FILE, SettingsFileName, SettingsFileNameSize);

    *delay = Limit(ReadInt("Delay", 5), 5, 30000);

    *rows = ReadInt("Rows", 1);
    if (*rows < 1) {
        *rows = 1;
    }

    // A Drive key with an empty value gives the character 0: the default is only for a
    // missing key.
    char driveText[DriveTextSize];
    GetPrivateProfileStringA(SettingsSection, "Drive", "C", driveText, DriveTextSize,
                             SettingsFileName);
    *drive = driveText[0];

    *width = Limit(ReadInt("Width", 80), 1, 100);
    *height = Limit(ReadInt("Height", 100), 1, 100);
}
