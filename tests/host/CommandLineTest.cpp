// The command line: mode letter and window handle, as the system writes them.
#include "windows/host/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: a command line and the two fields the parser must give for it.
struct Case {
    // Taken from __LINE__ in the row itself, so a failure points at the row and not at the shared
    // loop.
    int line;
    const char* text;
    HostMode mode;
    // Read as decimal. Zero is expected where the number is missing, does not start with a digit
    // or exceeds 32 bits.
    DWORD window;
};

// Leading blanks, '-' and '/' are passed over before the mode letter, but a colon or a quote there
// makes the mode unknown. 4294967296 would give 0 even if the value merely wrapped; the row of
// nines tells the difference, since that number is odd and its low 32 bits cannot be 0.
const Case kCases[] = {
    {__LINE__, "", SaverModeConfigure, 0},
    {__LINE__, "   ", SaverModeConfigure, 0},
    {__LINE__, "-", SaverModeConfigure, 0},
    {__LINE__, " /-/ ", SaverModeConfigure, 0},
    {__LINE__, "/c", SaverModeConfigureOwned, 0},
    {__LINE__, "/C", SaverModeConfigureOwned, 0},
    {__LINE__, "-c:5678", SaverModeConfigureOwned, 0},  // the owner is the foreground window
    {__LINE__, "/s", SaverModeFullScreen, 0},
    {__LINE__, "/S", SaverModeFullScreen, 0},
    {__LINE__, "  -s", SaverModeFullScreen, 0},
    {__LINE__, "s", SaverModeFullScreen, 0},
    {__LINE__, "/p 1234", SaverModePreview, 1234},
    {__LINE__, "/P 1234", SaverModePreview, 1234},
    {__LINE__, "/p:1234", SaverModePreview, 1234},
    {__LINE__, "/p1234", SaverModePreview, 1234},
    {__LINE__, "p:12", SaverModePreview, 12},
    {__LINE__, "/l1234", SaverModePreview, 1234},
    {__LINE__, "-L 77", SaverModePreview, 77},
    {__LINE__, "/p\t 9 trailing", SaverModePreview, 9},
    {__LINE__, "/p 4294967295", SaverModePreview, 0xFFFFFFFFu},
    {__LINE__, "/p", SaverModePreview, 0},
    {__LINE__, "/p x12", SaverModePreview, 0},
    {__LINE__, "/p -5", SaverModePreview, 0},
    {__LINE__, "/p 4294967296", SaverModePreview, 0},  // beyond 32 bits: no window
    {__LINE__, "/p 99999999999999999999999999", SaverModePreview, 0},
    {__LINE__, "/a 99", SaverModePassword, 99},
    {__LINE__, "/A:99", SaverModePassword, 99},
    {__LINE__, "  x", SaverModeUnknown, 0},
    {__LINE__, "/x 12", SaverModeUnknown, 0},
    {__LINE__, "/1", SaverModeUnknown, 0},
    {__LINE__, ":s", SaverModeUnknown, 0},
    {__LINE__, "\"/s\"", SaverModeUnknown, 0},
};

TEST(CommandLine, ModeAndWindowFromText) {
    for (const Case& c : kCases) {
        // The quotes make the empty and the all-blank text visible in a failure message.
        const testing::ScopedTrace row(__FILE__, c.line, testing::Message() << "\"" << c.text << "\"");
        SaverCommand command = ParseSaverCommandLine(c.text);
        EXPECT_EQ(c.mode, command.mode);
        EXPECT_EQ(c.window, command.window);
    }
}

// Null must give the same answer as the empty text in kCases.
TEST(CommandLine, NullTextIsConfigurationWithoutOwner) {
    SaverCommand command = ParseSaverCommandLine(nullptr);
    EXPECT_EQ(SaverModeConfigure, command.mode);
    EXPECT_EQ(0u, command.window);
}

}  // namespace
