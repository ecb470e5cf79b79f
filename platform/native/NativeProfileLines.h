// The profile (INI) format as lines, as the native profile functions read it (the format:
// NativeProfile.cpp): what the reader and the test layer's writer share.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

struct NativeProfileLine {
    std::string text;    // without its line break
    std::string ending;  // "\r\n", "\n", "\r" or empty for a last line without one
};

// Where a section lies in the lines: its header and the line after its last line.
struct NativeProfileSpan {
    size_t header;
    size_t end;
};

// The text without the blanks the format ignores around names and values.
std::string NativeTrimProfileText(const std::string& text);
// The file's bytes as lines, each with the line break it ends with.
std::vector<NativeProfileLine> NativeSplitProfileLines(const std::string& bytes);
// A key line's key and, where `value` is not null, its value; false for a line without an
// equals sign.
bool NativeProfileKeyAndValue(const std::string& text, std::string* key, std::string* value);
// The first section named `section` (trimmed; names compare without regard to case);
// false when there is none.
bool NativeFindProfileSection(const std::vector<NativeProfileLine>& lines,
                              const std::string& section, NativeProfileSpan* span);
// The first line of `key` in the section, and its value where `value` is not null; false
// when the section has no such key.
bool NativeFindProfileKey(const std::vector<NativeProfileLine>& lines, const NativeProfileSpan& span,
                          const std::string& key, size_t* index, std::string* value);
