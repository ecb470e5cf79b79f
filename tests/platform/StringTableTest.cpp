/*
 * Checks that LoadStringA cuts a text to the buffer, returns the length copied, and gives an empty
 * text for an unknown id.
 */
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

// Each entry of the include becomes one link of a conditional chain, so the constant is the text
// with id 1008.
const char* const kAboutText =
#define VELLOMAR_STRING(id, text) id == 1008 ? text :
#include "core/StringTable.inc"
#undef VELLOMAR_STRING
    "";

TEST(StringTable, TextsCutToTheBuffer) {
    struct Case {
        int line;
        UINT id;
        int size;
        const char* text;
    } cases[] = {
        {__LINE__, 1, 40, "Vellomar"},
        {__LINE__, 1001, 13, "vellomar.ini"},
        {__LINE__, 1007, 40, "Vellomar"},
        {__LINE__, 1001, 12, "vellomar.in"},
        {__LINE__, 1007, 5, "Vell"},
        {__LINE__, 1007, 1, ""},
        {__LINE__, 1008, 500, kAboutText},
        {__LINE__, 4242, 40, ""},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        char buffer[600];
        memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ((int)strlen(c.text), LoadStringA(nullptr, c.id, buffer, c.size));
        EXPECT_STREQ(c.text, buffer);
        // With size 5, Vell and its terminator fill bytes 0 to 4, so byte 5 must keep the fill.
        EXPECT_EQ('x', buffer[c.size]);
    }
}

TEST(StringTable, AboutTextFitsItsBuffer) {
    EXPECT_GT(strlen(kAboutText), 0u);
    EXPECT_LE(strlen(kAboutText), 499u);
}

}  // namespace
