// The five settings of the saver, and the one table of their keys, defaults and limits
// that the settings store, the dialog, the Linux programs' options and settings file and
// the tests all use.
#pragma once

#include <limits.h>

enum {
    FullFrameRows = 10000,  // a Rows value of this or more means a whole frame per step
};

struct SaverSettings {
    int Delay;   // milliseconds between steps, 5 to 30000
    int Rows;    // rows per step, at least 1
    char Drive;  // drive letter, in the case typed
    int Width;   // frame width, percent of the client width, 1 to 100
    int Height;  // frame height, percent of the client height, 1 to 100
};

// An integer setting: its key in the settings file, its value when the key is missing,
// and the range that a value read or typed is brought into.
struct SettingRange {
    const char* key;
    int defaultValue;
    int lowest;
    int highest;
};

inline constexpr SettingRange kDelaySetting = {"Delay", 5, 5, 30000};
inline constexpr SettingRange kRowsSetting = {"Rows", 1, 1, INT_MAX};  // no upper limit
inline constexpr SettingRange kWidthSetting = {"Width", 80, 1, 100};
inline constexpr SettingRange kHeightSetting = {"Height", 100, 1, 100};
// The drive is text: its first character is the letter.
inline constexpr char kDriveKey[] = "Drive";
inline constexpr char kDriveDefault[] = "C";

// The number settings, each with the field it fills: what reads them, limits them or
// gives their defaults goes through this table.
struct NumberSetting {
    const SettingRange* range;
    int SaverSettings::*field;
};
inline constexpr NumberSetting kNumberSettings[] = {
    {&kDelaySetting, &SaverSettings::Delay},
    {&kRowsSetting, &SaverSettings::Rows},
    {&kWidthSetting, &SaverSettings::Width},
    {&kHeightSetting, &SaverSettings::Height},
};

// Every setting at its default.
inline SaverSettings DefaultSaverSettings(void) {
    SaverSettings settings = {};
    for (const NumberSetting& number : kNumberSettings) {
        settings.*number.field = number.range->defaultValue;
    }
    settings.Drive = kDriveDefault[0];
    return settings;
}

// `value` brought into the setting's range.
inline int LimitSetting(const SettingRange& setting, int value) {
    return value > setting.highest ? setting.highest : value < setting.lowest ? setting.lowest : value;
}
