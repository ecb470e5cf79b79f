#include "linux/LinuxSettings.h"

#include "core/SettingsStore.h"
#include "linux/QuotedText.h"
#include "linux/UserFolders.h"
#include "platform/Platform.h"

#include <limits.h>
#include <stdio.h>

namespace {

void Override(const SettingRange& range, const OptionalSetting& option, int* value) {
    if (option.given) {
        *value = LimitSetting(range, option.value);
    }
}

}  // namespace

void LoadLinuxSettings(const SaverOptions& options, LinuxSettings* settings) {
    // The program's own string table names the section and the file, as on Windows.
    SettingsFile file = LoadSettingsFile(nullptr);
    NativeHoldProfiles(true);
    SaverSettings& s = settings->saver;
    // Under the framework (-root, -window-id) and in -window, the framework's settings
    // page is the settings, given as options; the file is the program's own when it runs
    // by itself. A page that showed its values while the file's ran would tell the user
    // something that is not so.
    bool readFile = options.settingsFile && !options.frameworkMode;
    s = readFile ? LoadSaverSettings(file) : DefaultSaverSettings();
    Override(kDelaySetting, options.delay, &s.Delay);
    Override(kRowsSetting, options.rows, &s.Rows);
    Override(kWidthSetting, options.width, &s.Width);
    Override(kHeightSetting, options.height, &s.Height);

    // A file the profile functions pass over for its size reads as none: the user, who
    // wrote settings into it, hears why they do not count.
    char tooLong[PATH_MAX];
    if (readFile && NativeProfileTooLong(file.fileName, tooLong, sizeof tooLong)) {
        fprintf(stderr, "vellomar: the settings file %s is longer than %d KB and is not read\n",
                QuotedText(tooLong).c_str(), NativeSmallFileLimit / 1024);
    }
    char folder[PATH_MAX] = "";
    settings->idleSeconds = kIdleSetting.defaultValue;
    if (readFile) {
        GetPrivateProfileStringA(file.section, kFolderKey, kFolderDefault, folder, sizeof folder,
                                 file.fileName);
        // A UINT, as the five settings are read: "-5" is -5, and ends at the lowest.
        settings->idleSeconds = LimitSetting(
            kIdleSetting, (int)GetPrivateProfileIntA(file.section, kIdleSetting.key, kIdleSetting.defaultValue,
                                                     file.fileName));
    }
    Override(kIdleSetting, options.idleSeconds, &settings->idleSeconds);
    NativeHoldProfiles(false);
    std::string home = HomeFolder();
    settings->folder = ExpandHome(options.folder ? options.folder : folder[0] ? folder : kFolderDefault, home);
    settings->capture = options.capture ? options.capture : UserCapturePath(home);
}
