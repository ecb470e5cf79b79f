// On a display of 8 bits per pixel, OK writes all five keys first, then warns about the
// colour depth, then closes with 1.
#include "windows/resources/ResourceIds.h"
#include "tests/dialog/DialogDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConfigurationOnEightBits, WritesTheKeysThenWarnsThenCloses) {
    HDC screen = GetDC(nullptr);
    int depth = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(8, depth) << "the display is not 8 bits deep";
    DeleteSettingsFile();
    SaverRun run;
    ASSERT_TRUE(StartConfiguration("/c", &run));
    // Text that is no number ends at Delay's minimum.
    ASSERT_TRUE(ReplaceFieldText(run.window, IDC_DELAY, "abc"));
    ClickControl(run.window, IDOK);

    HWND box = WaitForProcessWindow(run, "Vellomar", 5000);
    if (!box) {
        EndSaver(&run);
        FAIL() << "no colour-depth box";
    }
    EXPECT_EQ(run.window, GetWindow(box, GW_OWNER));
    EXPECT_EQ("The screen saver will not display properly with the screen set to 8 bpp or "
              "lower color depth.  The color depth should be set to highcolor or truecolor "
              "(15 bpp or greater)",
              MessageBoxText(box));
    std::string text;
    ASSERT_TRUE(ReadSettingsFile(&text)) << "the keys are written before the box";
    EXPECT_EQ("[Vellomar]\r\nDrive=C\r\nDelay=5\r\nRows=1\r\nWidth=80\r\nHeight=100\r\n", text);
    EXPECT_TRUE(IsWindow(run.window));

    SendKey(VK_RETURN);
    EXPECT_TRUE(WaitForExit(&run, 10000));
    EXPECT_EQ(1u, ExitCode(run));
    EndSaver(&run);
}

}  // namespace
