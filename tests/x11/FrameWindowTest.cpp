// The frame window against the core's own step: after every step, across several
// returns to the top of the block, its frame bits are the core's frame bits byte for
// byte, for strips of one row up to the whole frame; and a failed read ends both alike.
#include "core/FrameBits.h"
#include "windows/ScrollStep.h"
#include "platform/testing/NativeTestHooks.h"
#include "platform/testing/TestDrive.h"
#include "windows/SaverState.h"
#include "x11/FrameWindow.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// Two files of distinct bytes, so that every row of every pass differs from its
// neighbours.
void MakeDrive() {
    ASSERT_TRUE(TestDriveReset('T'));
    std::string a;
    std::string b;
    for (int i = 0; i < 3001; i++) a += (char)(i * 7 + i / 256);
    for (int i = 0; i < 1999; i++) b += (char)(255 - i * 3);
    ASSERT_TRUE(TestWriteFile("T:\\a", a));
    ASSERT_TRUE(TestWriteFile("T:\\b", b));
}

}  // namespace

TEST(FrameWindow, EveryStepGivesTheCoreFrameBits) {
    MakeDrive();
    struct Case {
        int line;
        int width;
        int height;
        int rows;
    } cases[] = {
        {__LINE__, 5, 9, 1},     // odd width: a padding byte a row
        {__LINE__, 5, 9, 2},
        {__LINE__, 3, 10, 4},    // the strip does not divide the height
        {__LINE__, 4, 9, 8},     // height - 1
        {__LINE__, 4, 9, 9},     // the whole frame
        {__LINE__, 4, 9, 10000},
        {__LINE__, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        SaverState.Rows = c.rows;
        DriveStream* coreStream = DriveStreamCreate('T');
        DriveStream* windowStream = DriveStreamCreate('T');
        ASSERT_TRUE(coreStream && windowStream);
        std::vector<BYTE> core((size_t)ImageSize(c.width, c.height, 4), 0xFF);
        FrameWindow window;
        ASSERT_EQ(1, FrameWindowCreate(&window, c.width, c.height));
        ASSERT_EQ(0, memcmp(core.data(), FrameWindowBits(&window), core.size()));
        // Enough steps to come back to the top of the block several times.
        for (int step = 0; step < 6 * c.height + 3; step++) {
            coreStream = ScrollFrameBits(coreStream, core.data(), c.width, c.height);
            windowStream = FrameWindowStep(&window, windowStream);
            ASSERT_TRUE(coreStream && windowStream);
            ASSERT_EQ(0, memcmp(core.data(), FrameWindowBits(&window), core.size())) << "step " << step;
        }
        FrameWindowFree(&window);
        EXPECT_EQ(nullptr, FrameWindowBits(&window));
        DriveStreamDestroy(coreStream);
        DriveStreamDestroy(windowStream);
    }
}

TEST(FrameWindow, AFailedReadEndsTheStreamAtTheSameStep) {
    MakeDrive();
    SaverState.Rows = 3;
    DriveStream* coreStream = DriveStreamCreate('T');
    DriveStream* windowStream = DriveStreamCreate('T');
    std::vector<BYTE> core((size_t)ImageSize(7, 8, 4), 0xFF);
    FrameWindow window;
    ASSERT_EQ(1, FrameWindowCreate(&window, 7, 8));
    // The drive goes: the next pass cannot start, and the read that needs it fails.
    NativeMapDrive('T', nullptr);
    int coreEnd = -1;
    int windowEnd = -1;
    for (int step = 0; step < 1000 && (coreEnd < 0 || windowEnd < 0); step++) {
        if (coreStream && !(coreStream = ScrollFrameBits(coreStream, core.data(), 7, 8))) coreEnd = step;
        if (windowStream && !(windowStream = FrameWindowStep(&window, windowStream))) windowEnd = step;
    }
    EXPECT_GE(coreEnd, 1);
    EXPECT_EQ(coreEnd, windowEnd);
    // Without a stream a step changes nothing.
    std::vector<BYTE> before(FrameWindowBits(&window), FrameWindowBits(&window) + core.size());
    EXPECT_EQ(nullptr, FrameWindowStep(&window, nullptr));
    EXPECT_EQ(0, memcmp(before.data(), FrameWindowBits(&window), before.size()));
    FrameWindowFree(&window);
    // An empty window steps nothing either.
    EXPECT_EQ(nullptr, FrameWindowStep(&window, nullptr));
}
