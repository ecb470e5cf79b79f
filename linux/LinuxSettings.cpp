#include "linux/LinuxSettings.h"

#include "core/SettingsStore.h"
#include "linux/UserFolders.h"
#include "platform/Platform.h"

#include <limits.h>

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
    s = options.settingsFile ? LoadSaverSettings(file) : DefaultSaverSettings();
    Override(kDelaySetting, options.delay, &s.Delay);
    Override(kRowsSetting, options.rows, &s.Rows);
    Override(kWidthSetting, options.width, &s.Width);
    Override(kHeightSetting, options.height, &s.Height);

    char folder[PATH_MAX] = "";
    if (options.settingsFile) {
        GetPrivateProfileStringA(file.section, kFolderKey, kFolderDefault, folder, sizeof folder,
                                 file.fileName);
    }
    NativeHoldProfiles(false);
    std::string home = HomeFolder();
    settings->folder = ExpandHome(options.folder ? options.folder : folder[0] ? folder : kFolderDefault, home);
    settings->capture = options.capture ? options.capture : UserCapturePath(home);
}
