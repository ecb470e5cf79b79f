// What a Linux program runs with: the five settings of the settings file, with their
// defaults and limits from the settings table, and its Folder; the command line's values
// over them, limited the same way; and where the capture goes.
#pragma once

#include "core/SaverSettings.h"
#include "linux/SaverOptions.h"

#include <string>

// The folder whose files are shown, in the settings file beside the five settings.
inline constexpr char kFolderKey[] = "Folder";
inline constexpr char kFolderDefault[] = "/";
// How long the session is idle before the watcher of -on-idle starts the saver, in
// seconds: ten minutes unless the file says otherwise, at most a day.
inline constexpr SettingRange kIdleSetting = {"IdleSeconds", 600, 1, 86400};

struct LinuxSettings {
    SaverSettings saver;  // Drive is read with the rest but means nothing here
    std::string folder;
    std::string capture;
    int idleSeconds;  // kIdleSetting
};

// Loads the settings file (LoadSaverSettings and the Folder key, the file read once; an
// empty Folder is the default; a leading ~ is the home folder) when the program runs by
// itself, or takes the defaults after -no-settings-file and in the framework's modes
// (-root, -window-id, -window), and puts the options over it. Cannot fail: whether the folder
// exists is the caller's to find out. The capture goes to -capture, else to the user's
// default capture file (UserCapturePath). IdleSeconds is
// read as the five settings are, and -on-idle's seconds over it.
void LoadLinuxSettings(const SaverOptions& options, LinuxSettings* settings);
