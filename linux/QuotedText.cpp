#include "linux/QuotedText.h"

#include <stddef.h>

namespace {

// The length of the UTF-8 character at `at` that is no control, or 0 when the bytes
// there are a control, a C1 control, or no UTF-8 at all (a stray continuation, a lead
// byte without its continuations, an overlong form, a surrogate, past U+10FFFF).
size_t PlainCharacter(const std::string& text, size_t at) {
    unsigned char lead = (unsigned char)text[at];
    if (lead < 0x80) {
        return lead >= 0x20 && lead != 0x7f ? 1 : 0;
    }
    size_t length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3
                  : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
    if (length == 0 || at + length > text.size()) {
        return 0;
    }
    unsigned value = lead & (0x7f >> length);
    for (size_t i = 1; i < length; i++) {
        unsigned char next = (unsigned char)text[at + i];
        if ((next & 0xc0) != 0x80) {
            return 0;
        }
        value = value << 6 | (next & 0x3f);
    }
    const unsigned kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kShortest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff) ||
        (value >= 0x80 && value <= 0x9f)) {
        return 0;
    }
    return length;
}

}  // namespace

std::string EscapedText(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (text[at] == '\\') {
            out += "\\\\";
            at++;
            continue;
        }
        size_t plain = PlainCharacter(text, at);
        if (plain > 0) {
            out.append(text, at, plain);
            at += plain;
            continue;
        }
        // A C1 control is escaped whole, both its bytes; anything else a byte at a time.
        size_t bytes = (unsigned char)text[at] == 0xc2 && at + 1 < text.size() &&
                               (unsigned char)text[at + 1] >= 0x80 && (unsigned char)text[at + 1] <= 0x9f
                           ? 2
                           : 1;
        for (size_t i = 0; i < bytes; i++, at++) {
            unsigned char byte = (unsigned char)text[at];
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xf];
        }
    }
    return out;
}

std::string QuotedText(const std::string& text) {
    return "'" + EscapedText(text) + "'";
}
