// The colour depth of the rig's Xvfb screen, whose depth the rig passes in VELLOMAR_SCREEN
// ("WxHxD"). Wine shows a 24-bit X screen as 32 bits per pixel.
#include "windows/ColorDepth.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

TEST(ColorDepth, MatchesTheScreen) {
    const char* screen = getenv("VELLOMAR_SCREEN");
    ASSERT_TRUE(screen != nullptr);
    const char* depthText = strrchr(screen, 'x');
    ASSERT_TRUE(depthText != nullptr);
    int xDepth = atoi(depthText + 1);
    const struct {
        int xDepth;
        int want;
    } table[] = {{24, 32}, {16, 16}, {8, 8}};
    int want = -1;
    for (const auto& row : table)
        if (row.xDepth == xDepth) want = row.want;
    ASSERT_NE(-1, want) << "no expectation for " << screen;

    EXPECT_EQ(want, GetScreenColorDepth());

    // A context passed in is measured and left usable.
    HDC screenDC = GetDC(nullptr);
    EXPECT_EQ(want, GetColorDepth(screenDC));
    EXPECT_EQ(want, GetDeviceCaps(screenDC, BITSPIXEL) * GetDeviceCaps(screenDC, PLANES));
    ReleaseDC(nullptr, screenDC);
}
