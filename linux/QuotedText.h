// Text from outside (a folder's name, an output's, a value typed or read from the
// settings file) as the program's lines on standard error quote it. Those lines go to a
// terminal or a log: a control byte passed through raw would be the terminal's to act on
// (an escape sequence in a folder's name could rewrite the screen, set the window's title
// or answer back), so every one is written as \xHH, and so are the C1 controls (U+0080 to
// U+009F, which terminals also act on) and bytes that are no UTF-8. A backslash is
// written \\, so that the escaped text says which bytes it came from. Every other
// character, UTF-8 of any language, passes as it is.
//
//   "a\x1b[2Jb"   ->  a\x1b[2Jb        (the ESC byte, 0x1b, as four characters)
//   "tab\there"   ->  tab\x09here
//   "\xc2\x9b"    ->  \xc2\x9b         (U+009B, the C1 CSI)
//   "caf\xc3\xa9" ->  café
#pragma once

#include <string>

// The text with those bytes escaped.
std::string EscapedText(const std::string& text);
// The same between single quotes: 'text'.
std::string QuotedText(const std::string& text);
