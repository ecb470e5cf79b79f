/*
 * Builds the settings in layers: the settings file's values or the built-in defaults first, then
 * the command-line numbers over them, each limited to its setting's range. The folder and the
 * capture path come last, each from the first source that supplies one. The capture path is only
 * composed here; nothing is created or opened for writing.
 */
#include "x11/X11Settings.h"

#include "core/SettingsStore.h"

#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void Override(const SettingRange& range, const OptionalSetting& option, int* value) {
    if (option.given) {
        *value = LimitSetting(range, option.value);
    }
}

bool IsFolder(const std::string& path) {
    struct stat info;
    // stat follows symbolic links, so a link to a folder counts; any failure counts as no folder.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void LoadX11Settings(const SaverOptions& options, X11Settings* settings) {
    // The program's own string table names the section and the file, as on Windows.
    SettingsFile file = LoadSettingsFile(nullptr);
    SaverSettings& s = settings->saver;
    if (options.settingsFile) {
        s = LoadSaverSettings(file);
    } else {
        s = {kDelaySetting.defaultValue, kRowsSetting.defaultValue, kDriveDefault[0],
             kWidthSetting.defaultValue, kHeightSetting.defaultValue};
    }
    Override(kDelaySetting, options.delay, &s.Delay);
    Override(kRowsSetting, options.rows, &s.Rows);
    Override(kWidthSetting, options.width, &s.Width);
    Override(kHeightSetting, options.height, &s.Height);

    // Stays empty when the settings file is skipped, which selects the default below.
    char folder[PATH_MAX] = "";
    if (options.settingsFile) {
        GetPrivateProfileStringA(file.section, kFolderKey, kFolderDefault, folder, sizeof folder,
                                 file.fileName);
    }
    settings->folder = options.folder ? options.folder : folder[0] ? folder : kFolderDefault;
    // HomeFolder's temporary string lives until this whole statement ends, so its pointer stays
    // valid during the call.
    settings->capture = options.capture ? options.capture
                                        : DefaultCapturePath(getenv("XDG_PICTURES_DIR"),
                                                             HomeFolder().c_str());
}

std::string DefaultCapturePath(const char* picturesDir, const char* home) {
    if (picturesDir && picturesDir[0] == '/') {
        return std::string(picturesDir) + "/" + kCaptureFileName;
    }
    std::string folder = home ? home : "";
    // Avoids a doubled slash: "/home/a/" becomes "/home/a", and "/" becomes empty, giving
    // "/vellomar.bmp" when there is no /Pictures.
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
