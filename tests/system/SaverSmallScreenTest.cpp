// An 800 x 600 screen with the frame at 50 % x 50 % and three rows per step: all four bands
// and the bottom-up order of the rows inside each strip.
#include "tests/system/SystemRig.h"

#include <gtest/gtest.h>

TEST(SaverSmallScreen, CentresAHalfFrameInsideFourBands) {
    Fixture fixture;
    ASSERT_TRUE(MakeFixture(&fixture));
    const RECT screen = {0, 0, 800, 600};
    HWND desktop = ShowPatternWindow(screen, 0, WS_POPUP);
    ASSERT_TRUE(PumpUntil(10000, [&] { return CheckPattern(CaptureScreen(), screen, 0).empty(); }));
    TestSettings settings;
    settings.rows = "3";
    settings.width = "50";
    settings.height = "50";
    ASSERT_TRUE(WriteSettings(settings));
    SaverRun run;
    ASSERT_TRUE(StartSaver("/s", &run));

    const RECT frame = {200, 150, 600, 450};
    ScreenShot first = CaptureScreen();
    EXPECT_TRUE(PumpUntil(10000, [&] { return !SameInside(first, CaptureScreen(), frame); }))
        << "the frame does not move";
    SendKey('P');
    ScreenShot held;
    EXPECT_TRUE(WaitForStill(500, 10000, &held)) << "P does not hold";
    EXPECT_EQ("", CheckFrameAgainstStream(held, frame, 3, fixture.stream));
    // A drive this small is given again from memory between walks of it: no file of it
    // stays open while the picture is held.
    EXPECT_EQ(0, FilesHeldOpen(fixture));
    const RECT bands[] = {{0, 0, 200, 600}, {600, 0, 800, 600}, {0, 0, 800, 150}, {0, 450, 800, 600}};
    for (const RECT& band : bands)
        EXPECT_EQ("", CheckPattern(held, band, 0))
            << "band {" << band.left << ", " << band.top << ", " << band.right << ", " << band.bottom << "}";

    SendKey('X');
    EXPECT_TRUE(WaitForExit(&run, 10000));
    EndSaver(&run);
    DestroyWindow(desktop);
}
