// The settings file: its section and name (from the string table), its two places, and
// the one reader.
#pragma once

#include "core/SaverSettings.h"
#include "platform/Platform.h"

enum {
    SettingsSectionSize = 40,
    SettingsFileNameSize = 13,
    SettingsPathSize = MAX_PATH,
};

// Where the five settings are kept. Two places, both in the profile format, one section:
//
//   userFileName  the user's own file, %APPDATA%\Vellomar\vellomar.ini: empty where the
//                 platform has no such variable (natively, where a bare name is kept per
//                 user already) or the path would not fit
//   fileName      the bare name, which the profile functions keep in the Windows folder:
//                 one file for every user of the machine, written where that folder can
//                 be (an administrator; the 32-bit module, whose writes Windows redirects
//                 to the user's VirtualStore)
//
// Each key is read from the user's file where it is there, else from the Windows folder's,
// else it takes its default. Where the settings are written: windows/SaveSettings.h.
struct SettingsFile {
    char section[SettingsSectionSize];
    char fileName[SettingsFileNameSize];
    char userFileName[SettingsPathSize];
};

// The names from the string table of `module` (the module the host keeps), each cut to
// fit its buffer, and the user's file from the environment.
SettingsFile LoadSettingsFile(HINSTANCE module);
// All five, defaults for what is missing and every value in its limits; cannot fail.
// A Drive that is missing or empty is the default drive.
SaverSettings LoadSaverSettings(const SettingsFile& file);
