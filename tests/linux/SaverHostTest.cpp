// The host's rules that need no display: which key symbol is which letter, the pointer's
// slack from where it first stood, and a hold dropping the steps that were due.
#include "linux/SaverHost.h"

#include "core/SaverModel.h"

#include <gtest/gtest.h>

TEST(SaverHost, KeySymbolsGiveTheModelsLetters) {
    struct Case {
        int line;
        uint32_t symbol;
        char want;
    } cases[] = {
        {__LINE__, 'p', 'P'},
        {__LINE__, 'P', 'P'},  // with Shift or Caps Lock
        {__LINE__, 'a', 'A'},
        {__LINE__, 'z', 'Z'},
        {__LINE__, 'Z', 'Z'},
        {__LINE__, '@', '\0'},  // beside 'A'
        {__LINE__, '[', '\0'},  // beside 'Z'
        {__LINE__, '`', '\0'},  // beside 'a'
        {__LINE__, '{', '\0'},  // beside 'z'
        {__LINE__, '1', '\0'},
        {__LINE__, 0xff0d, '\0'},     // Return
        {__LINE__, 0x6df, '\0'},      // a Cyrillic letter's keysym
        {__LINE__, 0x1000070, '\0'},  // a Unicode keysym whose low byte is 'p'
        {__LINE__, 0, '\0'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.want, KeySymLetter(c.symbol)) << "line " << c.line;
    }
}

TEST(SaverHost, PointerEndsPastTheSlackFromWhereItFirstStood) {
    struct Case {
        int line;
        int x;
        int y;
        bool ends;
    } cases[] = {
        {__LINE__, 100, 100, false},
        {__LINE__, 104, 96, false},
        {__LINE__, 105, 100, true},
        {__LINE__, 100, 95, true},
    };
    for (const Case& c : cases) {
        LinuxSaverHost host = {};
        host.exitStatus = -1;
        LinuxSaverHostPointerAt(&host, 100, 100);  // the first place, whatever it is
        EXPECT_EQ(-1, host.exitStatus) << "line " << c.line;
        LinuxSaverHostPointerAt(&host, c.x, c.y);
        EXPECT_EQ(c.ends ? 0 : -1, host.exitStatus) << "line " << c.line;
    }
}

TEST(SaverHost, AHoldDropsTheStepsDueAndAnEndKeepsTheFirstStatus) {
    LinuxSaverHost host = {};
    host.exitStatus = -1;
    host.stepsDue = 3;
    LinuxSaverHostStartTimer(&host, SaverStepStart(&host.model));
    EXPECT_EQ(3, host.stepsDue);
    LinuxSaverHostStartTimer(&host, SaverHoldStart());
    EXPECT_EQ(0, host.stepsDue);
    EXPECT_EQ(SaverHoldTimer, host.model.timer);
    // A signal's status stays when a key comes after it in the same wake-up.
    host.exitStatus = 128 + 15;
    LinuxSaverHostEnd(&host);
    EXPECT_EQ(128 + 15, host.exitStatus);
}
