// Private profile (INI) files for the native build: a reader and a writer of the subset
// of the format that the program relies on, parsed the way Wine's profile functions
// parse it.
//
//   ; anything                  a line like any other; the reader does not skip it
//   [Section]  trailing text    a section header; blanks inside the brackets are trimmed
//   Key = "value"               blanks around key and value are trimmed, and one pair of
//                               matching quotes (" or ') around the value is removed
//
// Names compare without regard to case. Only the first section of a name and, in it, the
// first key of a name count. The writer changes or adds the one line of the key that it
// writes, and leaves every other line of the file byte for byte as it was.
#include "platform/native/NativeDrives.h"
#include "platform/native/NativeProfile.h"
#include "platform/native/NativeSmallFile.h"
#include "platform/native/Win32Subset.h"
#if VELLOMAR_PLATFORM_TESTING
#include "platform/testing/NativeTestHooks.h"
#endif

#include <errno.h>
#include <pwd.h>
#include <stdio.h>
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

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n' ||
           c == '\x1a';
}

std::string Trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        begin++;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        end--;
    }
    return text.substr(begin, end - begin);
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

struct Line {
    std::string text;    // without its line break
    std::string ending;  // "\r\n", "\n", "\r" or empty for a last line without one
};

std::vector<Line> SplitLines(const std::string& bytes) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        Line line;
        if (end == std::string::npos) {
            line.text = bytes.substr(start);
            start = bytes.size();
        } else {
            line.text = bytes.substr(start, end - start);
            size_t breakLength = bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1;
            line.ending = bytes.substr(end, breakLength);
            start = end + breakLength;
        }
        lines.push_back(line);
    }
    return lines;
}

std::string JoinLines(const std::vector<Line>& lines) {
    std::string bytes;
    for (const Line& line : lines) {
        bytes += line.text;
        bytes += line.ending;
    }
    return bytes;
}

// A section header's name, or false when the line is no header.
bool SectionName(const std::string& text, std::string* name) {
    std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed[0] != '[') {
        return false;
    }
    size_t close = trimmed.find(']');
    if (close == std::string::npos) {
        return false;
    }
    *name = Trim(trimmed.substr(1, close - 1));
    return true;
}

// A key line's key and value; false for a line without an equals sign.
bool KeyAndValue(const std::string& text, std::string* key, std::string* value) {
    size_t equals = text.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    *key = Trim(text.substr(0, equals));
    if (value) {
        std::string raw = Trim(text.substr(equals + 1));
        if (raw.size() >= 2 && (raw[0] == '"' || raw[0] == '\'') && raw.back() == raw[0]) {
            raw = raw.substr(1, raw.size() - 2);
        }
        *value = raw;
    }
    return true;
}

// Where a section lies in the lines: its header and the line after its last line.
struct SectionSpan {
    size_t header;
    size_t end;
};

bool FindSection(const std::vector<Line>& lines, const std::string& section, SectionSpan* span) {
    std::string name;
    for (size_t i = 0; i < lines.size(); i++) {
        if (SectionName(lines[i].text, &name) && SameName(name, section)) {
            span->header = i;
            span->end = i + 1;
            while (span->end < lines.size() && !SectionName(lines[span->end].text, &name)) {
                span->end++;
            }
            return true;
        }
    }
    return false;
}

bool FindKey(const std::vector<Line>& lines, const SectionSpan& span, const std::string& key,
             size_t* index, std::string* value) {
    std::string name;
    for (size_t i = span.header + 1; i < span.end; i++) {
        if (KeyAndValue(lines[i].text, &name, value) && SameName(name, key)) {
            *index = i;
            return true;
        }
    }
    return false;
}

bool IsBareName(const char* fileName) {
    return strpbrk(fileName, "\\/:") == nullptr;
}

// The host path of a profile file: a bare name lives in the settings folder, anything
// else is a Windows path on a served drive.
bool ProfilePath(LPCSTR fileName, std::string* path) {
    if (!fileName || !fileName[0]) {
        return false;
    }
    if (IsBareName(fileName)) {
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

// Makes a folder and its missing parents.
bool MakeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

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

// Reads the whole file (NativeReadSmallFile: a regular file of at most 64 KiB, opened
// without waiting); a missing file reads as empty. False for anything else at the path,
// which is then neither read nor written. The writer reads afresh (`held` false): it
// writes back what it read.
bool ReadProfile(const std::string& path, std::string* bytes, bool held = true) {
    ReadCache& cache = LastRead();
    if (held && cache.hold && cache.valid && cache.path == path) {
        *bytes = cache.bytes;
        return true;
    }
    cache.valid = false;
    int read = NativeReadSmallFile(path.c_str(), NativeSmallFileLimit, bytes);
    if (read >= 0 && cache.hold) {
        cache.valid = true;
        cache.path = path;
        cache.bytes = *bytes;
    }
    return read >= 0;
}

bool WriteProfile(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool ok = bytes.empty() || fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    return fclose(file) == 0 && ok;
}

// Looks a key up; false when the file, the section or the key (with an equals sign) is
// missing.
bool LookUp(LPCSTR section, LPCSTR key, LPCSTR fileName, std::string* value) {
    std::string path;
    std::string bytes;
    if (!section || !key || !ProfilePath(fileName, &path) || !ReadProfile(path, &bytes)) {
        return false;
    }
    std::vector<Line> lines = SplitLines(bytes);
    SectionSpan span;
    size_t index;
    return FindSection(lines, Trim(section), &span) && FindKey(lines, span, Trim(key), &index, value);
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

// Sets one key, adding the key, the section and the file where they are missing. (The
// platform's deletions, by a null key or value, are not needed by anything here.)
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    std::string path;
    std::string bytes;
    if (!section || !key || !value || !ProfilePath(fileName, &path) || !ReadProfile(path, &bytes, false)) {
        return FALSE;
    }
    std::vector<Line> lines = SplitLines(bytes);
    SectionSpan span;
    bool haveSection = FindSection(lines, Trim(section), &span);
    size_t index = 0;
    std::string fileKey;
    bool haveKey = haveSection && FindKey(lines, span, Trim(key), &index, nullptr);
    // The platform drops the blanks before a value; a key already in the file keeps the
    // spelling it has there.
    std::string text = value;
    text.erase(0, text.find_first_not_of(" \t"));
    if (haveKey) {
        KeyAndValue(lines[index].text, &fileKey, nullptr);
        lines[index].text = fileKey + "=" + text;
    } else {
        Line line{std::string(key) + "=" + text, "\r\n"};
        size_t at;
        if (haveSection) {
            // After the section's last line that is not blank, so that a blank line before
            // the next section stays where it is.
            at = span.end;
            while (at > span.header + 1 && Trim(lines[at - 1].text).empty()) {
                at--;
            }
            if (lines[at - 1].ending.empty()) {
                lines[at - 1].ending = "\r\n";
            }
        } else {
            if (!lines.empty() && lines.back().ending.empty()) {
                lines.back().ending = "\r\n";
            }
            lines.push_back(Line{"[" + std::string(section) + "]", "\r\n"});
            at = lines.size();
        }
        lines.insert(lines.begin() + (long)at, line);
    }

    std::string updated = JoinLines(lines);
    if (updated == bytes) {
        return TRUE;
    }
    if (IsBareName(fileName) && !MakeFolders(NativeSettingsFolder())) {
        return FALSE;
    }
    LastRead().valid = false;
    return WriteProfile(path, updated) ? TRUE : FALSE;
}
