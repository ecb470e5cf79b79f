// The host's rules that need no display: which key symbol is which letter, the pointer's
// slack from where it first stood, and a hold dropping the steps that were due.
#include "linux/SaverHost.h"

#include "core/SaverModel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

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

namespace {

// A display that says it cannot show a step for its first `busyWakes` wake-ups (as a
// surface whose last picture the compositor still holds), or that shows a message for
// them, and notes what the loop gave it.
struct FakeDisplay : LinuxSaverHost {
    int wakes = 0;
    int busyWakes = 0;
    bool messageWhileBusy = false;
    int lastWake = 0;           // the loop ends after this many
    int busyCalls = 0;           // drawSteps that could not take the steps
    std::vector<int> stepsSeen;  // stepsDue at each drawSteps that could take them
    bool ended = false;
};

FakeDisplay& Fake(LinuxSaverHost* host) {
    return *static_cast<FakeDisplay*>(host);
}

bool Busy(const FakeDisplay& d) {
    return d.wakes <= d.busyWakes;
}

void FakeUpdate(LinuxSaverHost* host) {
    FakeDisplay& d = Fake(host);
    if (++d.wakes > d.lastWake) LinuxSaverHostEnd(host);
}

void FakeDrawAll(LinuxSaverHost*) {}

void FakeDrawSteps(LinuxSaverHost* host) {
    FakeDisplay& d = Fake(host);
    if (Busy(d)) {
        d.busyCalls++;
        return;  // left due
    }
    d.stepsSeen.push_back(host->stepsDue);
    host->stepsDue = 0;
}

bool FakeShowsMessage(LinuxSaverHost* host) {
    FakeDisplay& d = Fake(host);
    return d.messageWhileBusy && Busy(d);
}

// Sleeps to the deadline, as a display with nothing to say.
void FakeWait(LinuxSaverHost*, int timeoutMs) {
    if (timeoutMs > 0) usleep((useconds_t)timeoutMs * 1000);
}

void FakeEnd(LinuxSaverHost* host) {
    Fake(host).ended = true;
}

const LinuxDisplayTable kFakeDisplay = {FakeUpdate, FakeDrawAll, FakeDrawSteps, FakeShowsMessage, FakeWait, FakeEnd};

}  // namespace

// The loop wakes at every step's deadline: a display that could not show the steps for a
// while gets all that came due meanwhile at once, but none that came due while it showed
// a message.
TEST(SaverHost, StepsDueWaitForTheDisplayButNotThroughAMessage) {
    struct Case {
        int line;
        bool message;
    } cases[] = {
        {__LINE__, false},
        {__LINE__, true},
    };
    for (const Case& c : cases) {
        FakeDisplay d{};
        d.exitStatus = -1;
        d.model.settings.Delay = 5;
        d.model.frame.height = 100;  // room for every step due
        d.busyWakes = 5;
        d.messageWhileBusy = c.message;
        d.lastWake = 8;
        EXPECT_EQ(0, LinuxSaverHostRun(&d, kFakeDisplay)) << "line " << c.line;
        EXPECT_TRUE(d.ended) << "line " << c.line;
        ASSERT_FALSE(d.stepsSeen.empty()) << "line " << c.line;
        // Each wake-up after the first is at a deadline and makes one more step due.
        if (c.message) {
            EXPECT_EQ(0, d.busyCalls) << "line " << c.line << ": steps asked for over the message";
            EXPECT_EQ(1, d.stepsSeen[0]) << "line " << c.line << ": steps kept from the message's time";
        } else {
            EXPECT_GE(d.busyCalls, 3) << "line " << c.line;
            EXPECT_EQ(d.busyCalls + 1, d.stepsSeen[0]) << "line " << c.line << ": steps lost while the display waited";
        }
        for (size_t i = 1; i < d.stepsSeen.size(); i++) {
            EXPECT_EQ(1, d.stepsSeen[i]) << "line " << c.line << ", wake " << i;
        }
    }
}
