// Private profile (INI) files for the native build: the reader of the subset of the
// format that the program relies on, parsed the way Wine's profile functions parse it.
// (Natively only tests and the fuzzer write such files: the writer is in the test layer,
// platform/testing/NativeProfileWriter.cpp.)
//
//   ; anything                  a line like any other; the reader does not skip it
//   [Section]  trailing text    a section header; blanks inside the brackets are trimmed
//   Key = "value"               blanks around key and value are trimmed, and one pair of
//                               matching quotes (" or ') around the value is removed
//
// Names compare without regard to case. Only the first section of a name and, in it, the
// first key of a name count.
#include "platform/native/NativeDrives.h"
#include "platform/native/NativeProfile.h"
#include "platform/native/NativeProfileLines.h"
#include "platform/native/NativeSmallFile.h"
#include "platform/native/Win32Subset.h"
#if VELLOMAR_PLATFORM_TESTING
#include "platform/testing/NativeTestHooks.h"
#endif

#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Values longer than this are cut before they are read as a number, as Wine does.
const size_t kIntTextLimit = 29;

std::string settingsFolder;

// While the caller holds the files, the last file read is kept and every key of it is
// looked up in those bytes: a caller that reads its settings key by key reads the file
// once.
struct ReadCache {
    bool hold;
    bool valid;
    std::string path;
    std::string bytes;
};

ReadCache& LastRead() {
    static ReadCache cache;
    return cache;
}

// Looks a key up; false when the file, the section or the key (with an equals sign) is
// missing.
bool LookUp(LPCSTR section, LPCSTR key, LPCSTR fileName, std::string* value) {
    std::string path;
    std::string bytes;
    if (!section || !key || !NativeProfileHostPath(fileName, &path) ||
        !NativeReadProfile(path, &bytes, false)) {
        return false;
    }
    std::vector<NativeProfileLine> lines = NativeSplitProfileLines(bytes);
    NativeProfileSpan span;
    size_t index;
    return NativeFindProfileSection(lines, NativeTrimProfileText(section), &span) &&
           NativeFindProfileKey(lines, span, NativeTrimProfileText(key), &index, value);
}

// The text as a number the way the platform reads one: an optional sign, then "0x", "0o"
// or "0b" for base 16, 8 or 2, else decimal; digits up to the first that does not belong,
// in unsigned 32-bit arithmetic that wraps around.
UINT ParseProfileInt(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        i++;
    }
    UINT base = 10;
    if (i + 1 < text.size() && text[i] == '0') {
        char prefix = text[i + 1];
        base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 10;
        if (base != 10) {
            i += 2;
        }
    }
    UINT result = 0;
    for (; i < text.size(); i++) {
        char c = text[i];
        UINT digit;
        if (c >= '0' && c <= '9') {
            digit = (UINT)(c - '0');
        } else if (c >= 'a' && c <= 'z') {
            digit = (UINT)(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'Z') {
            digit = (UINT)(c - 'A' + 10);
        } else {
            break;
        }
        if (digit >= base) {
            break;
        }
        result = result * base + digit;
    }
    return negative ? 0u - result : result;
}

DWORD CopyCut(const char* text, LPSTR out, DWORD outSize) {
    size_t length = strlen(text);
    if (length > outSize - 1) {
        length = outSize - 1;
    }
    memcpy(out, text, length);
    out[length] = 0;
    return (DWORD)length;
}

}  // namespace

const char* NativeSettingsFolder(void) {
    if (settingsFolder.empty()) {
        const char* config = getenv("XDG_CONFIG_HOME");
        if (config && config[0] == '/') {
            settingsFolder = std::string(config) + "/vellomar";
        } else {
            const char* home = getenv("HOME");
            if (!home || home[0] != '/') {
                struct passwd* user = getpwuid(getuid());
                home = user && user->pw_dir ? user->pw_dir : "/tmp";
            }
            settingsFolder = std::string(home) + "/.config/vellomar";
        }
    }
    return settingsFolder.c_str();
}

void NativeHoldProfiles(bool hold) {
    ReadCache& cache = LastRead();
    cache.hold = hold;
    cache.valid = false;
    cache.bytes.clear();
}

bool NativeIsBareProfileName(const char* fileName) {
    return strpbrk(fileName, "\\/:") == nullptr;
}

bool NativeProfileHostPath(LPCSTR fileName, std::string* path) {
    if (!fileName || !fileName[0]) {
        return false;
    }
    if (NativeIsBareProfileName(fileName)) {
        *path = std::string(NativeSettingsFolder()) + "/" + fileName;
        return true;
    }
    char host[4096];
    if (!NativeHostPath(fileName, host, sizeof host)) {
        return false;
    }
    *path = host;
    return true;
}

bool NativeReadProfile(const std::string& path, std::string* bytes, bool forWriting) {
    ReadCache& cache = LastRead();
    if (!forWriting && cache.hold && cache.valid && cache.path == path) {
        *bytes = cache.bytes;
        return true;
    }
    cache.valid = false;
    int read = NativeReadSmallFile(path.c_str(), NativeSmallFileLimit, bytes);
    if (read >= 0 && cache.hold && !forWriting) {
        cache.valid = true;
        cache.path = path;
        cache.bytes = *bytes;
    }
    return read >= 0;
}

bool NativeProfileTooLong(LPCSTR fileName, char* path, DWORD pathSize) {
    std::string host;
    struct stat info;
    if (!NativeProfileHostPath(fileName, &host) || stat(host.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size <= (off_t)NativeSmallFileLimit || pathSize == 0) {
        return false;
    }
    CopyCut(host.c_str(), path, pathSize);
    return true;
}

#if VELLOMAR_PLATFORM_TESTING
void NativeSetSettingsFolder(const char* folder) {
    settingsFolder = folder ? folder : "";
}
#endif

// A key that is missing or has an empty value gives the default.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
    std::string value;
    if (!LookUp(section, key, fileName, &value) || value.empty()) {
        return (UINT)defaultValue;
    }
    return ParseProfileInt(value.substr(0, kIntTextLimit));
}

// Listing the sections or keys of a file (a null section or key) is not supported here.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out,
                               DWORD outSize, LPCSTR fileName) {
    if (!out || outSize == 0) {
        return 0;
    }
    if (!section || !key) {
        out[0] = 0;
        return 0;
    }
    std::string value;
    if (LookUp(section, key, fileName, &value)) {
        return CopyCut(value.c_str(), out, outSize);
    }
    return CopyCut(defaultValue ? defaultValue : "", out, outSize);
}
