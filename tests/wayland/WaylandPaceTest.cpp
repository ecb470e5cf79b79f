// The pace the settings promise, on Wayland as on X11: Rows × 1000 / Delay rows a second,
// also where Delay is shorter than the output's refresh and several steps go into one
// picture; but never more than a whole frame's rows to a picture, so that at full frame
// every frame of bytes is shown, one a refresh. The steps are read from two pictures of
// the output some time apart, each matched against the core's own stream over the same
// folder.
#include "tests/wayland/WaylandRig.h"

#include "core/FrameLayout.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

// Bytes that never repeat within a frame's worth of rows: every state of the frame is
// the stream's at one count of steps alone.
std::string MakeNoiseFolder() {
    std::string folder = MakeTestFolder("noise");
    std::string bytes(2 << 20, '\0');
    uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = (char)(state >> 24);
    }
    FILE* file = fopen((folder + "/noise").c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
    return folder;
}

// The steps the frame shows on the output, and when the picture was taken (the middle of
// the grab, in ms of NowMs); -1 steps when it matched none.
struct Reading {
    int steps;
    double atMs;
};

Reading ReadSteps(const Compositor& sway, const std::string& folder, const RECT& frame, int rows, int limit) {
    long long before = NowMs();
    Picture shown;
    if (!GrabOutput(sway, OutputName(0), &shown)) return {-1, 0};
    long long after = NowMs();
    std::vector<BYTE> bits;
    int steps = MatchingSteps(PartOf(shown, frame), folder, frame.right - frame.left, frame.bottom - frame.top,
                              rows, limit, &bits);
    return {steps, (double)(before + after) / 2};
}

}  // namespace

// Headless sway's outputs refresh at 60 Hz (its frame callbacks come a little faster).
const double kRefreshHz = 60;

TEST(WaylandPace, StepsASecondAreThousandOverDelayUpToAFrameARefresh) {
    if (!CanRunSway()) GTEST_SKIP() << "no headless sway, grim and wtype here";
    struct Case {
        int line;
        int delay;
        bool fullFrame;  // else 1 row a step
        int widthPercent;
        int heightPercent;
        int apartMs;  // between the two pictures
        double stepsASecond;
    } cases[] = {
        {__LINE__, 5, false, 25, 20, 1500, 200},  // three steps and more to a refresh
        {__LINE__, 20, false, 25, 20, 2000, 50},
        {__LINE__, 50, false, 25, 20, 3000, 20},
        // A small frame, so that the folder's bytes last the test's seconds at a frame a
        // refresh.
        {__LINE__, 5, true, 5, 5, 1500, kRefreshHz},
    };
    std::string folder = MakeNoiseFolder();
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "Delay " + std::to_string(c.delay));
        Compositor sway;
        ASSERT_TRUE(StartSway(&sway, {{640, 480, 0, 0, 1}}, 1));
        RECT frame = LayoutFrameRect(640, 480, c.widthPercent, c.heightPercent);
        int rows = c.fullFrame ? frame.bottom - frame.top : 1;
        SaverRun run;
        ASSERT_TRUE(StartSaver(sway, {"-folder", folder, "-no-settings-file", "-rows", std::to_string(rows),
                                      "-delay", std::to_string(c.delay), "-width", std::to_string(c.widthPercent),
                                      "-height", std::to_string(c.heightPercent)},
                               &run));
        // Past the start: the surface is up and the frame moves.
        Reading first = {-1, 0};
        ASSERT_TRUE(WaitUntil([&] {
            first = ReadSteps(sway, folder, frame, rows, 3000);
            return first.steps > 0;
        }, 5000)) << SaverErrors(run);
        usleep((useconds_t)c.apartMs * 1000);
        Reading second = ReadSteps(sway, folder, frame, rows, 3000);
        ASSERT_GT(second.steps, first.steps) << SaverErrors(run);
        double stepsASecond = (second.steps - first.steps) * 1000.0 / (second.atMs - first.atMs);
        EXPECT_GE(stepsASecond, 0.9 * c.stepsASecond);
        EXPECT_LE(stepsASecond, 1.1 * c.stepsASecond);
        std::cout << "Delay " << c.delay << (c.fullFrame ? ", full frame: " : ": ") << stepsASecond
                  << " steps a second, promised " << c.stepsASecond << "\n";
    }
}
