// The settings file: its section and name (from the string table) and the one reader.
#pragma once

#include "platform/Platform.h"
#include "core/SaverSettings.h"

enum {
    SettingsSectionSize = 40,
    SettingsFileNameSize = 13,
};

extern char SettingsSection[SettingsSectionSize];
extern char SettingsFileName[SettingsFileNameSize];

// Fills all five from the settings file, defaults for what is missing and every value in
// its limits; cannot fail. Also refills SettingsSection and SettingsFileName.
void LoadSaverSettings(int* delay, int* rows, char* drive, int* width, int* height);
