// What the Linux program runs with: the five settings of the settings file, with their
// defaults and limits, and its Folder; the command line's values over them, limited the
// same way; and where the capture goes.
#pragma once

#include "core/SaverSettings.h"
#include "x11/SaverOptions.h"

#include <string>

// The folder whose files are shown, in the settings file beside the five settings.
inline constexpr char kFolderKey[] = "Folder";
inline constexpr char kFolderDefault[] = "/";
// The capture file's name in the pictures folder.
inline constexpr char kCaptureFileName[] = "vellomar.bmp";

struct X11Settings {
    SaverSettings saver;  // Drive is read with the rest but means nothing here
    std::string folder;
    std::string capture;
};

// Loads the settings file (LoadSaverSettings and the Folder key; an empty Folder is the
// default), or takes the defaults after -no-settings-file, and puts the options over it. Cannot fail: whether the folder exists is the
// caller's to find out.
void LoadX11Settings(const SaverOptions& options, X11Settings* settings);

// The default capture file: in `picturesDir` (the value of $XDG_PICTURES_DIR) when that is
// an absolute path, else in `home`/Pictures when that is a folder, else in `home`.
std::string DefaultCapturePath(const char* picturesDir, const char* home);

// The user's home folder: $HOME when it is an absolute path, else the password entry's.
std::string HomeFolder(void);
