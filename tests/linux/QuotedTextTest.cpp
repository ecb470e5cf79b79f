// Outside text in the program's lines: control bytes, C1 controls and bytes that are no
// UTF-8 come out as \xHH, a backslash doubled, everything else as it is.
#include "linux/QuotedText.h"

#include <gtest/gtest.h>

#include <string>

TEST(QuotedText, EscapesWhatATerminalWouldActOn) {
    struct Case {
        int line;
        std::string text;
        const char* quoted;
    } const cases[] = {
        {__LINE__, "/home/me/pictures", "'/home/me/pictures'"},
        {__LINE__, "", "''"},
        {__LINE__, "a\x1b[2Jb", "'a\\x1b[2Jb'"},                 // ESC: clears the screen
        {__LINE__, "\x1b]0;title\x07", "'\\x1b]0;title\\x07'"},  // sets the window's title
        {__LINE__, "line\nnext\ttab\r", "'line\\x0anext\\x09tab\\x0d'"},
        {__LINE__, std::string("nul\0here", 8), "'nul\\x00here'"},
        {__LINE__, "del\x7f", "'del\\x7f'"},
        {__LINE__, "back\\slash", "'back\\\\slash'"},
        {__LINE__, "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x99\x82", "'caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x99\x82'"},
        {__LINE__, "\xc2\x9b" "31m", "'\\xc2\\x9b31m'"},  // U+009B, the C1 CSI
        {__LINE__, "\xc2\xa0", "'\xc2\xa0'"},              // U+00A0 is no control
        {__LINE__, "\x9b" "31m", "'\\x9b31m'"},            // a lone 8-bit CSI
        {__LINE__, "\xc3", "'\\xc3'"},                     // a lead byte at the end
        {__LINE__, "\xc3(", "'\\xc3('"},                   // without its continuation
        {__LINE__, "\xc0\x9b", "'\\xc0\\x9b'"},            // an overlong form
        {__LINE__, "\xed\xa0\x80", "'\\xed\\xa0\\x80'"},   // a surrogate
        {__LINE__, "\xf4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'"},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        EXPECT_EQ(c.quoted, QuotedText(c.text));
        std::string quoted = c.quoted;
        EXPECT_EQ(quoted.substr(1, quoted.size() - 2), EscapedText(c.text));
    }
}
