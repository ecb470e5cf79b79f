// On a display of 8 bits per pixel, OK writes all five keys first, then warns about the
// colour depth, then closes with 1.
#include "tests/dialog/DialogDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConfigurationOnEightBits, WritesTheKeysThenWarnsThenCloses) {
    ASSERT_EQ(8, GetDeviceCaps(GetDC(NULL), BITSPIXEL)) << "the display is not 8 bits deep";
    DeleteSettingsFile();
    SaverRun run;
    ASSERT_TRUE(StartConfiguration("/c", &run));
    // Text that is no number ends at Delay's minimum.
    ASSERT_TRUE(ReplaceFieldText(run.dialog, 500, "abc"));
    ClickControl(run.dialog, IDOK);

    HWND box = WaitForProcessWindow(run, "Vellomar");
    if (!box) {
        EndRun(&run);
        FAIL() << "no colour-depth box";
    }
    EXPECT_EQ(run.dialog, GetWindow(box, GW_OWNER));
    EXPECT_EQ("The screen saver will not display properly with the screen set to 8 bpp or "
              "lower color depth.  The color depth should be set to highcolor or truecolor "
              "(15 bpp or greater)",
              MessageBoxText(box));
    std::string text;
    ASSERT_TRUE(ReadSettingsFile(&text)) << "the keys are written before the box";
    EXPECT_EQ("[Vellomar]\r\nDrive=C\r\nDelay=5\r\nRows=1\r\nWidth=80\r\nHeight=100\r\n", text);
    EXPECT_TRUE(IsWindow(run.dialog));

    PressKey(VK_RETURN);
    long code = WaitForExit(&run);
    if (code == -1000) {
        EndRun(&run);
    }
    EXPECT_EQ(1, code);
}

}  // namespace
