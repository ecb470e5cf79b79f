#include "core/SettingsStore.h"

#include "core/StringIds.h"

#include <limits.h>
#include <string.h>

namespace {

const int kDriveTextSize = 50;
// The user's file lives in a folder of the program's own under the roaming application
// data folder, as programs keep their per-user settings.
const char kUserFolderVariable[] = "APPDATA";
const char kUserFolderName[] = "\\Vellomar\\";

// A value's text is at most this long; a longer one is cut to it (a number that long is
// past every limit anyway).
const int kNumberTextSize = 64;

// The text of a number as the platform's profile functions read one: an optional sign,
// then "0x", "0o" or "0b" for base 16, 8 or 2, else decimal, and digits up to the first
// that does not belong; no digit at all is 0. Where the platform's own reading wraps
// around in 32 bits (4294967296 would be 0, and 4294967295 -1), this one stops at the
// ends of the int range, so that a number too large for its setting ends at its largest
// and one too small at its smallest.
int ParseNumber(const char* text) {
    const char* c = text;
    bool negative = false;
    if (*c == '-' || *c == '+') {
        negative = *c == '-';
        c++;
    }
    int base = 10;
    if (c[0] == '0' && (c[1] == 'x' || c[1] == 'o' || c[1] == 'b')) {
        base = c[1] == 'x' ? 16 : c[1] == 'o' ? 8 : 2;
        c += 2;
    }
    const long long kBeyond = (long long)INT_MAX + 1;
    long long magnitude = 0;
    for (;; c++) {
        int digit = *c >= '0' && *c <= '9'   ? *c - '0'
                    : *c >= 'a' && *c <= 'z' ? *c - 'a' + 10
                    : *c >= 'A' && *c <= 'Z' ? *c - 'A' + 10
                                             : base;
        if (digit >= base) {
            break;
        }
        magnitude = magnitude * base + digit;
        magnitude = magnitude > kBeyond ? kBeyond : magnitude;
    }
    long long value = negative ? -magnitude : magnitude;
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value;
}

// The user's file first, then the Windows folder's: the first of them with a value that
// is not empty gives it; with neither, the key's default.
int Read(const SettingsFile& file, const SettingRange& setting) {
    char text[kNumberTextSize] = "";
    if (file.userFileName[0]) {
        GetPrivateProfileStringA(file.section, setting.key, "", text, sizeof text, file.userFileName);
    }
    if (!text[0]) {
        GetPrivateProfileStringA(file.section, setting.key, "", text, sizeof text, file.fileName);
    }
    return LimitSetting(setting, text[0] ? ParseNumber(text) : setting.defaultValue);
}

}  // namespace

SettingsFile LoadSettingsFile(HINSTANCE module) {
    SettingsFile file = {};
    LoadStringA(module, IDS_SECTION, file.section, SettingsSectionSize);
    LoadStringA(module, IDS_INI_FILE, file.fileName, SettingsFileNameSize);

    // The result counts the terminator when the buffer is too small: only a result below
    // the size is a whole value.
    DWORD length = GetEnvironmentVariableA(kUserFolderVariable, file.userFileName, SettingsPathSize);
    const size_t folderLength = sizeof kUserFolderName - 1;
    const size_t nameLength = strlen(file.fileName);
    if (length == 0 || length >= SettingsPathSize ||
        length + folderLength + nameLength >= SettingsPathSize || nameLength == 0) {
        file.userFileName[0] = '\0';
    } else {
        // Each part copied to its place with its length known (checked above): the name is
        // a field of this same record, and an append that searches for the path's end
        // cannot be shown not to overlap it.
        char* end = file.userFileName + length;
        memcpy(end, kUserFolderName, folderLength);
        memcpy(end + folderLength, file.fileName, nameLength + 1);
    }
    return file;
}

SaverSettings LoadSaverSettings(const SettingsFile& file) {
    SaverSettings settings = {};
    for (const NumberSetting& number : kNumberSettings) {
        settings.*number.field = Read(file, *number.range);
    }

    char shared[kDriveTextSize];
    GetPrivateProfileStringA(file.section, kDriveKey, kDriveDefault, shared, kDriveTextSize,
                             file.fileName);
    char driveText[kDriveTextSize];
    if (file.userFileName[0]) {
        GetPrivateProfileStringA(file.section, kDriveKey, shared, driveText, kDriveTextSize,
                                 file.userFileName);
    } else {
        memcpy(driveText, shared, sizeof driveText);
    }
    // An empty value would name no drive at all, and the saver would read the root of
    // whatever drive is current; it stands for the default drive instead.
    settings.Drive = driveText[0] ? driveText[0] : kDriveDefault[0];
    return settings;
}
