// The native profile writer, for tests and the fuzzer: they write settings files as the
// Windows module does, which the Linux program never does. It writes the format the reader
// reads (platform/native/NativeProfile.cpp), changes or adds the one line of the key that
// it writes, and leaves every other line of the file byte for byte as it was.
#include "platform/native/NativeProfile.h"
#include "platform/native/NativeProfileLines.h"
#include "platform/native/Win32Subset.h"

#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

std::string JoinLines(const std::vector<NativeProfileLine>& lines) {
    std::string bytes;
    for (const NativeProfileLine& line : lines) {
        bytes += line.text;
        bytes += line.ending;
    }
    return bytes;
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

bool WriteProfile(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool ok = bytes.empty() || fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    return fclose(file) == 0 && ok;
}

}  // namespace

// Sets one key, adding the key, the section and the file where they are missing. (The
// platform's deletions, by a null key or value, are not needed by anything here.)
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    std::string path;
    std::string bytes;
    if (!section || !key || !value || !NativeProfileHostPath(fileName, &path) ||
        !NativeReadProfile(path, &bytes, true)) {
        return FALSE;
    }
    std::vector<NativeProfileLine> lines = NativeSplitProfileLines(bytes);
    NativeProfileSpan span;
    bool haveSection = NativeFindProfileSection(lines, NativeTrimProfileText(section), &span);
    size_t index = 0;
    std::string fileKey;
    bool haveKey = haveSection &&
                   NativeFindProfileKey(lines, span, NativeTrimProfileText(key), &index, nullptr);
    // The platform drops the blanks before a value; a key already in the file keeps the
    // spelling it has there.
    std::string text = value;
    text.erase(0, text.find_first_not_of(" \t"));
    if (haveKey) {
        NativeProfileKeyAndValue(lines[index].text, &fileKey, nullptr);
        lines[index].text = fileKey + "=" + text;
    } else {
        NativeProfileLine line{std::string(key) + "=" + text, "\r\n"};
        size_t at;
        if (haveSection) {
            // After the section's last line that is not blank, so that a blank line before
            // the next section stays where it is.
            at = span.end;
            while (at > span.header + 1 && NativeTrimProfileText(lines[at - 1].text).empty()) {
                at--;
            }
            if (lines[at - 1].ending.empty()) {
                lines[at - 1].ending = "\r\n";
            }
        } else {
            if (!lines.empty() && lines.back().ending.empty()) {
                lines.back().ending = "\r\n";
            }
            lines.push_back(NativeProfileLine{"[" + std::string(section) + "]", "\r\n"});
            at = lines.size();
        }
        lines.insert(lines.begin() + (long)at, line);
    }

    std::string updated = JoinLines(lines);
    if (updated == bytes) {
        return TRUE;
    }
    if (NativeIsBareProfileName(fileName) && !MakeFolders(NativeSettingsFolder())) {
        return FALSE;
    }
    return WriteProfile(path, updated) ? TRUE : FALSE;
}
