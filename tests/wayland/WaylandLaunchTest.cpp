// What a launcher or a machine leaves the program with, in a headless sway of the test's
// own: standard descriptors closed (idle daemons, session managers and service units start
// programs so), a compositor that does not answer yet, and buffers that cannot be had. The
// program must still cover the output, write its capture and end on a key with status 0;
// a stopped compositor must not hold an end signal; a saver that cannot draw must not stay.
#include "tests/linux/ClosedDescriptors.h"
#include "tests/linux/MessageShape.h"
#include "tests/linux/TestFiles.h"
#include "tests/wayland/WaylandRig.h"

#include "core/FrameLayout.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

const int kWidth = 320;
const int kHeight = 240;

std::vector<std::string> Arguments(const std::string& folder, const std::string& capture) {
    return {"-folder", folder, "-no-settings-file", "-delay", "20", "-capture", capture};
}

}  // namespace

// Each set of closed descriptors, with the two things that make the program write to
// standard error while it covers the output: C during a hold, and the folder going away.
TEST(WaylandLaunch, ClosedStandardDescriptors) {
    if (!CanRunSway()) GTEST_SKIP() << "no headless sway, grim and wtype here";
    Compositor sway;
    ASSERT_TRUE(StartSway(&sway, {{kWidth, kHeight, 0, 0, 1}}, 1));
    Picture before;
    ASSERT_TRUE(GrabOutput(sway, OutputName(0), &before));
    RECT frame = LayoutFrameRect(kWidth, kHeight, 80, 100);
    int x = (frame.left + frame.right) / 2, y = (frame.top + frame.bottom) / 2;
    Picture shown;
    auto covered = [&] {
        return GrabOutput(sway, OutputName(0), &shown) && shown.width == kWidth &&
               (shown.At(x, y) != before.At(x, y) || ShowsMessage(shown));
    };
    for (const ClosedDescriptors& closed : kClosedDescriptors) {
        for (bool removeFolder : {false, true}) {
            const testing::ScopedTrace row(kClosedDescriptorsFile, closed.line,
                                           std::string(closed.which) + (removeFolder ? ", folder removed" : ", P then C"));
            std::string folder = MakeSmallFolder();
            std::string capture = MakeTestFolder("capture") + "/c.bmp";
            std::vector<std::string> words = ClosingWrapper(closed);
            words.push_back(VELLOMAR_PROGRAM);
            for (const std::string& argument : Arguments(folder, capture)) words.push_back(argument);
            SaverRun run;
            ASSERT_TRUE(StartProgram(sway, words, &run));
            ASSERT_TRUE(WaitUntil(covered, 5000)) << SaverErrors(run);
            if (removeFolder) {
                ASSERT_EQ(0, system(("rm -rf '" + folder + "'").c_str()));
                EXPECT_TRUE(WaitUntil([&] { return GrabOutput(sway, OutputName(0), &shown) && ShowsMessage(shown); },
                                      5000));
            } else {
                ASSERT_TRUE(TypeKeys(sway, "p"));
                ASSERT_TRUE(TypeKeys(sway, "c"));
                std::string written;
                EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(capture, &written) && !written.empty(); }, 3000));
            }
            // A word on standard error (or nowhere), and the output is still the saver's.
            usleep(200000);
            EXPECT_TRUE(covered());
            ASSERT_TRUE(TypeKeys(sway, "q"));
            int status = -1;
            EXPECT_TRUE(WaitForExit(&run, 3000, &status)) << "a key did not end it";
            EXPECT_EQ(0, status);
            EndSaver(&run);
        }
    }
}

// A compositor stopped before the program starts: its first round trip waits, and an end
// signal still ends it at once, by that signal.
TEST(WaylandLaunch, AStoppedCompositorDoesNotHoldSigterm) {
    if (!CanRunSway()) GTEST_SKIP() << "no headless sway, grim and wtype here";
    Compositor sway;
    ASSERT_TRUE(StartSway(&sway, {{kWidth, kHeight, 0, 0, 1}}, 1));
    ASSERT_EQ(0, kill(sway.pid, SIGSTOP));
    SaverRun run;
    ASSERT_TRUE(StartSaver(sway, Arguments(MakeSmallFolder(), MakeTestFolder("capture") + "/c.bmp"), &run));
    usleep(700000);
    long long start = NowMs();
    kill(run.pid, SIGTERM);
    int status = -1;
    bool ended = WaitForExit(&run, 1000, &status);
    kill(sway.pid, SIGCONT);
    ASSERT_TRUE(ended) << "still running 1 s after SIGTERM";
    EXPECT_EQ(128 + SIGTERM, status);
    std::cout << "  ended " << NowMs() - start << " ms after SIGTERM\n";
}

// No buffer can be had (a hook refuses the memory for every one): the program says so and
// ends, and the output shows what it showed before.
TEST(WaylandLaunch, ARefusedBufferEndsIt) {
    if (!CanRunSway()) GTEST_SKIP() << "no headless sway, grim and wtype here";
    Compositor sway;
    ASSERT_TRUE(StartSway(&sway, {{kWidth, kHeight, 0, 0, 1}}, 1));
    Picture before;
    ASSERT_TRUE(GrabOutput(sway, OutputName(0), &before));
    SaverRun run;
    ASSERT_TRUE(StartSaver(sway, Arguments(MakeSmallFolder(), MakeTestFolder("capture") + "/c.bmp"), &run,
                           {"LD_PRELOAD=" VELLOMAR_REFUSE_BUFFER_SHIM, "ASAN_OPTIONS=verify_asan_link_order=0"}));
    int status = -1;
    // The start waits up to 2 s for the desktop's pictures, which need buffers too.
    ASSERT_TRUE(WaitForExit(&run, 5000, &status)) << "still running without a buffer";
    EXPECT_EQ(2, status);
    EXPECT_EQ("vellomar: cannot make a picture of 320x240 pixels for the output 'HEADLESS-1'\n", SaverErrors(run));
    Picture after;
    ASSERT_TRUE(GrabOutput(sway, OutputName(0), &after));
    std::string where;
    EXPECT_TRUE(SamePicture(after, before, &where)) << where;
}
