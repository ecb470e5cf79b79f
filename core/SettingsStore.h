// The settings file: its section and name (from the string table) and the one reader.
#pragma once

#include "core/SaverSettings.h"
#include "platform/Platform.h"

enum {
    SettingsSectionSize = 40,
    SettingsFileNameSize = 13,
};

// Where the five settings are kept: the section and the bare file name that the profile
// functions are given (the platform keeps such a file in its one place for them).
struct SettingsFile {
    char section[SettingsSectionSize];
    char fileName[SettingsFileNameSize];
};

// The names from the string table of `module` (the module the host keeps), each cut to
// fit its buffer.
SettingsFile LoadSettingsFile(HINSTANCE module);
// All five from the settings file, defaults for what is missing and every value in its
// limits; cannot fail.
SaverSettings LoadSaverSettings(const SettingsFile& file);
