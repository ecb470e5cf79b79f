// What a front end shows instead of its picture, and the lines it breaks the text into.
#include "core/ColorDepthText.h"
#include "core/SaverMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(SaverMessage, TheFirstThatApplies) {
    static BYTE bits[4];
    const char* kFolder = "The folder /srv/a b cannot be read: Permission denied.";
    const char* kTooLarge = "This window is too large for the picture.";
    struct Case {
        int line;
        int depth;
        bool laidOut;
        bool bits;
        const char* problem;
        bool imageMade;
        const char* text;  // "": the picture
    } cases[] = {
        {__LINE__, 24, true, true, nullptr, true, ""},
        {__LINE__, 24, true, true, "", true, ""},
        {__LINE__, 8, true, true, nullptr, true, kColorDepthText},
        {__LINE__, 8, true, true, "Permission denied", false, kColorDepthText},
        {__LINE__, 16, true, true, "Permission denied", false, kFolder},
        {__LINE__, 16, true, false, "Permission denied", true, kFolder},
        {__LINE__, 32, true, false, nullptr, true, kTooLarge},
        {__LINE__, 32, true, true, nullptr, false, kTooLarge},
        {__LINE__, 32, false, false, nullptr, false, ""},  // not laid out yet: nothing is too large
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        SaverModel model = {};
        model.colorDepth = c.depth;
        model.frameRect = c.laidOut ? RECT{5, 5, 9, 6} : RECT{0, 0, 0, 0};
        model.frame.bits = c.bits ? bits : nullptr;
        SaverMessageFacts facts = {"/srv/a b", c.problem, c.imageMade};
        char out[200] = "old";
        EXPECT_EQ(c.text[0] ? 1 : 0, SaverMessageText(&model, facts, out, sizeof out));
        EXPECT_STREQ(c.text, out);
    }
    // A long folder's name is cut to the buffer, never past it.
    SaverModel model = {};
    model.colorDepth = 24;
    std::string place(300, 'x');
    char out[40];
    memset(out, '#', sizeof out);
    EXPECT_EQ(1, SaverMessageText(&model, {place.c_str(), "No such device", true}, out, 32));
    EXPECT_EQ("The folder " + place.substr(0, 20), std::string(out));
    EXPECT_EQ('#', out[32]);
}

namespace {

// One unit a byte, and a byte 'W' three: the line's width as its bytes show it.
int Width(void*, const char* run, int length) {
    int width = 0;
    for (int i = 0; i < length; i++) width += run[i] == 'W' ? 3 : 1;
    return width;
}

}  // namespace

TEST(SaverMessage, WordsAsManyALineAsFitAndLongWordsBroken) {
    struct Case {
        int line;
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {__LINE__, "one two three", 100, {"one two three"}},
        {__LINE__, "one two three", 7, {"one two", "three"}},
        {__LINE__, "one two three", 6, {"one", "two", "three"}},
        {__LINE__, "ab cd", 0, {"a", "b", "c", "d"}},  // a character a line however narrow
        {__LINE__, "WW ab", 9, {"WW ab"}},
        {__LINE__, "WW ab", 8, {"WW", "ab"}},
        // Blanks between words stay in a line; those between lines and at the ends go.
        {__LINE__, "  a  b   c  ", 4, {"a  b", "c"}},
        // A word wider than a line is broken between characters, and the words after it
        // join its last part.
        {__LINE__, "/a/long/path and", 5, {"/a/lo", "ng/pa", "th", "and"}},
        {__LINE__, "ab WWWW c d", 9, {"ab", "WWW", "W c d"}},
        {__LINE__, "\xc3\xa9\xc3\xa9\xc3\xa9", 3, {"\xc3\xa9", "\xc3\xa9", "\xc3\xa9"}},  // never inside a character
        {__LINE__, "", 10, {}},
        {__LINE__, "   ", 10, {}},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, c.text);
        SaverTextLine lines[8];
        int count = SaverWrapText(c.text, c.width, Width, nullptr, lines, 8);
        std::vector<std::string> got;
        for (int i = 0; i < count; i++) got.push_back(std::string(c.text + lines[i].start, (size_t)lines[i].length));
        EXPECT_EQ(c.lines, got);
    }
    // No more lines than there is room for.
    SaverTextLine lines[2];
    EXPECT_EQ(2, SaverWrapText("a b c d", 1, Width, nullptr, lines, 2));
    EXPECT_EQ(2, lines[1].start);
}
