// The user's folders as the desktop names them: the home folder, a leading ~ in a path,
// and the pictures folder (XDG_PICTURES_DIR, from the environment or user-dirs.dirs) where
// the capture goes by default.
#pragma once

#include <string>

// The capture file's name in the pictures folder.
inline constexpr char kCaptureFileName[] = "vellomar.bmp";

// The default capture file: in `picturesDir` (the value of $XDG_PICTURES_DIR) when that is
// an absolute path, else in `home`/Pictures when that is a folder, else in `home`.
std::string DefaultCapturePath(const char* picturesDir, const char* home);
// The default capture file for `home` as the desktop has it: in $XDG_PICTURES_DIR, else
// in the pictures folder of user-dirs.dirs (DefaultCapturePath).
std::string UserCapturePath(const std::string& home);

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
