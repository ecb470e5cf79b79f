// What the Linux program runs with: the five settings of the settings file, with their
// defaults and limits, and its Folder; the command line's values over them, limited the
// same way; and where the capture goes.
#pragma once

#include "core/SaverSettings.h"
#include "linux/SaverOptions.h"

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
// default; a leading ~ is the home folder), or takes the defaults after -no-settings-file,
// and puts the options over it. Cannot fail: whether the folder exists is the caller's to
// find out. The capture goes to the default capture file in $XDG_PICTURES_DIR, else in the
// pictures folder of user-dirs.dirs.
void LoadX11Settings(const SaverOptions& options, X11Settings* settings);

// The default capture file: in `picturesDir` (the value of $XDG_PICTURES_DIR) when that is
// an absolute path, else in `home`/Pictures when that is a folder, else in `home`.
std::string DefaultCapturePath(const char* picturesDir, const char* home);

// `path` with a leading "~" or "~/" standing for `home`; any other path as it is.
std::string ExpandHome(const std::string& path, const std::string& home);
// The desktop's file of the user's folders: $XDG_CONFIG_HOME/user-dirs.dirs, or
// `home`/.config/user-dirs.dirs.
std::string UserDirsPath(const std::string& home);
// The pictures folder that the text of that file names (XDG_PICTURES_DIR, with $HOME for
// `home`), or "" when it names none that is a plain absolute path.
std::string PicturesFolderIn(const std::string& text, const std::string& home);

// The user's home folder: $HOME when it is an absolute path, else the password entry's.
std::string HomeFolder(void);
