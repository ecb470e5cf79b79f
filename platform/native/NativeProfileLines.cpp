/*
 * Parses profile text held in memory and keeps no state between calls. The bytes are first split
 * into lines, a section is then found as a span of line indexes, and a key is searched for inside
 * that span. A span therefore fits only the line vector it was found in, and inserting or removing
 * lines makes it stale.
 */
#include "platform/native/NativeProfileLines.h"

#include <strings.h>

namespace {

// Includes 0x1A, the old DOS end-of-file mark, so one left at the end of a file does not become
// part of a value.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n' ||
           c == '\x1a';
}

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// A section header's name, or false when the line is no header.
bool SectionName(const std::string& text, std::string* name) {
    std::string trimmed = NativeTrimProfileText(text);
    if (trimmed.empty() || trimmed[0] != '[') {
        return false;
    }
    // The first bracket closes the name and the rest is ignored: "[a] x]" names "a".
    size_t close = trimmed.find(']');
    if (close == std::string::npos) {
        return false;
    }
    *name = NativeTrimProfileText(trimmed.substr(1, close - 1));
    return true;
}

}  // namespace

std::string NativeTrimProfileText(const std::string& text) {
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

std::vector<NativeProfileLine> NativeSplitProfileLines(const std::string& bytes) {
    std::vector<NativeProfileLine> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        NativeProfileLine line;
        if (end == std::string::npos) {
            line.text = bytes.substr(start);
            start = bytes.size();
        } else {
            line.text = bytes.substr(start, end - start);
            // A CR LF pair is one break, so "a\r\n\r\nb" gives "a", "" and "b"; compare stops
            // safely at the last byte.
            size_t breakLength = bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1;
            line.ending = bytes.substr(end, breakLength);
            start = end + breakLength;
        }
        lines.push_back(line);
    }
    return lines;
}

bool NativeProfileKeyAndValue(const std::string& text, std::string* key, std::string* value) {
    // Splits at the first equals sign: "a=b=c" has key "a" and value "b=c".
    size_t equals = text.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    *key = NativeTrimProfileText(text.substr(0, equals));
    if (value) {
        std::string raw = NativeTrimProfileText(text.substr(equals + 1));
        // Strips one matching pair after trimming, so blanks inside the quotes survive; the size
        // test keeps a lone quote as it is.
        if (raw.size() >= 2 && (raw[0] == '"' || raw[0] == '\'') && raw.back() == raw[0]) {
            raw = raw.substr(1, raw.size() - 2);
        }
        *value = raw;
    }
    return true;
}

bool NativeFindProfileSection(const std::vector<NativeProfileLine>& lines,
                              const std::string& section, NativeProfileSpan* span) {
    std::string name;
    for (size_t i = 0; i < lines.size(); i++) {
        if (SectionName(lines[i].text, &name) && SameName(name, section)) {
            span->header = i;
            span->end = i + 1;
            // Any header ends the span, even one repeating the same name.
            while (span->end < lines.size() && !SectionName(lines[span->end].text, &name)) {
                span->end++;
            }
            return true;
        }
    }
    return false;
}

bool NativeFindProfileKey(const std::vector<NativeProfileLine>& lines, const NativeProfileSpan& span,
                          const std::string& key, size_t* index, std::string* value) {
    std::string name;
    for (size_t i = span.header + 1; i < span.end; i++) {
        // Each key line tried overwrites `value`, so it is meaningful only when the result is
        // true.
        if (NativeProfileKeyAndValue(lines[i].text, &name, value) && SameName(name, key)) {
            *index = i;
            return true;
        }
    }
    return false;
}
