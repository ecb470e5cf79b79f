#include "linux/UserFolders.h"

#include "linux/TextLines.h"
#include "platform/Platform.h"

#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string UserCapturePath(const std::string& home) {
    // The desktop keeps the pictures folder in user-dirs.dirs; the environment, where a
    // session sets it, comes first.
    const char* pictures = getenv("XDG_PICTURES_DIR");
    std::string fromFile;
    if (!pictures) {
        std::string text;
        if (NativeReadSmallFile(UserDirsPath(home).c_str(), NativeSmallFileLimit, &text) > 0) {
            fromFile = PicturesFolderIn(text, home);
            pictures = fromFile.c_str();
        }
    }
    return DefaultCapturePath(pictures, home.c_str());
}

std::string ExpandHome(const std::string& path, const std::string& home) {
    if (path == "~") {
        return home;
    }
    if (path.compare(0, 2, "~/") == 0) {
        return (home == "/" ? "" : home) + path.substr(1);
    }
    return path;
}

std::string UserDirsPath(const std::string& home) {
    const char* config = getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') {
        return std::string(config) + "/user-dirs.dirs";
    }
    return home + "/.config/user-dirs.dirs";
}

// The file is written for a shell to read: lines of NAME="VALUE", where VALUE is a path
// that starts with $HOME/ or / (anything else is not for us); # starts a comment line.
// The last line of the name counts, as it would in the shell.
std::string PicturesFolderIn(const std::string& text, const std::string& home) {
    static const char kKey[] = "XDG_PICTURES_DIR=";
    std::string found;
    for (std::string line : TextLines(text)) {
        line.erase(0, line.find_first_not_of(" \t"));
        if (line.compare(0, sizeof kKey - 1, kKey) != 0) {
            continue;
        }
        std::string value = line.substr(sizeof kKey - 1);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t')) {
            value.pop_back();
        }
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
            continue;
        }
        value = value.substr(1, value.size() - 2);
        if (value.find_first_of("\"\\`") != std::string::npos) {
            continue;  // quoting or substitution: a shell's business, not a plain path
        }
        if (value == "$HOME") {
            found = home;
        } else if (value.compare(0, 6, "$HOME/") == 0) {
            found = (home == "/" ? "" : home) + value.substr(5);
        } else if (!value.empty() && value[0] == '/') {
            found = value;
        }
    }
    return found;
}

std::string DefaultCapturePath(const char* picturesDir, const char* home) {
    if (picturesDir && picturesDir[0] == '/') {
        return std::string(picturesDir) + "/" + kCaptureFileName;
    }
    std::string folder = home ? home : "";
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    if (IsFolder(folder + "/Pictures")) {
        folder += "/Pictures";
    }
    return folder + "/" + kCaptureFileName;
}

std::string HomeFolder(void) {
    const char* home = getenv("HOME");
    if (home && home[0] == '/') {
        return home;
    }
    struct passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? user->pw_dir : "/";
}
