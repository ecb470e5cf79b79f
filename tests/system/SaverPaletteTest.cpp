// On an 8-bit palette screen the saver shows only its message: white, black text at the
// top, no picture, nothing moves, and the drive is never opened.
#include "tests/system/SystemRig.h"

#include <gtest/gtest.h>

TEST(SaverPalette, ShowsOnlyTheColourDepthMessage) {
    Fixture fixture;
    ASSERT_TRUE(MakeFixture(&fixture));
    ASSERT_TRUE(WriteSettings(TestSettings{}));
    SaverRun run;
    ASSERT_TRUE(StartSaver("/s", &run));

    // The text is a few lines at the top edge; everything else is white.
    auto describe = [](const ScreenShot& shot) {
        int dark = 0, otherColour = 0, lowest = -1;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                uint32_t v = shot.At(x, y);
                if (v == 0xFFFFFF) continue;
                if (v == 0) ++dark; else ++otherColour;
                lowest = y;
            }
        char text[120];
        snprintf(text, sizeof text, "%d black, %d other, lowest non-white row %d", dark,
                 otherColour, lowest);
        return std::string(text);
    };
    ScreenShot shot;
    bool shown = PumpUntil(10000, [&] {
        shot = CaptureScreen();
        int black = 0, lowest = -1;
        bool onlyBlackAndWhite = true;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                uint32_t v = shot.At(x, y);
                if (v == 0xFFFFFF) continue;
                onlyBlackAndWhite = onlyBlackAndWhite && v == 0;
                ++black;
                lowest = y;
            }
        return onlyBlackAndWhite && black > 100 && lowest < 80;
    });
    EXPECT_TRUE(shown) << describe(shot);
    // The step timer runs, but its ticks change nothing.
    Pump(1000);
    EXPECT_TRUE(CaptureScreen().pixels == shot.pixels) << "the screen changed";
    // A running stream always holds its current file open; here there is none.
    EXPECT_EQ(0, FilesHeldOpen(fixture)) << "the saver opened the drive";

    SendKey('X');
    EXPECT_TRUE(WaitForExit(&run, 10000));
    EndSaver(&run);
}
