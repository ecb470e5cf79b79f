// A folder that stops answering never holds the Wayland front end: with the reader
// waiting in a read of a FUSE folder (tests/support/stall_folder.py), P, C and R are
// answered, and a key or a signal takes the surfaces down within a second.
#include "tests/wayland/WaylandRig.h"

#include "core/FrameLayout.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

TEST(WaylandStall, KeysAndTheEndAreAnsweredWhileAReadWaits) {
    if (!CanRunSway()) GTEST_SKIP() << "no headless sway, grim and wtype here";
    if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse here";
    struct Case {
        int line;
        bool bySignal;  // SIGTERM, else a key
    } cases[] = {
        {__LINE__, false},
        {__LINE__, true},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        Compositor sway;
        ASSERT_TRUE(StartSway(&sway, {{320, 240, 0, 0, 1}}, 1));
        Picture before;
        ASSERT_TRUE(GrabOutput(sway, OutputName(0), &before));
        StallFolder folder;
        ASSERT_TRUE(MountStallFolder(&folder));
        std::string capture = MakeTestFolder("capture") + "/frame.bmp";
        SaverRun run;
        // The sanitizers' leak check at exit stops every thread, and one in a FUSE read
        // stops only when the read returns.
        ASSERT_TRUE(StartSaver(sway, {"-folder", folder.mount, "-no-settings-file", "-capture", capture, "-rows",
                                      "4", "-delay", "20", "-width", "50", "-height", "50"},
                               &run, {"ASAN_OPTIONS=detect_leaks=0"}));
        const RECT frame = LayoutFrameRect(320, 240, 50, 50);
        ASSERT_TRUE(WaitUntil([&] {
            Picture now;
            if (!GrabOutput(sway, OutputName(0), &now)) return false;
            // The frame is up (its top still white) and shows bytes below.
            Picture shown = PartOf(now, frame);
            if (shown.At(0, 0) != 0xffffff) return false;
            for (uint32_t pixel : shown.pixels) {
                if (pixel != 0xffffff) return true;
            }
            return false;
        }, 5000)) << SaverErrors(run);

        // The reader walks the folder again about once a second: then its read waits.
        Touch(folder.control + "/stall");
        ASSERT_TRUE(WaitUntil([&] { return Exists(folder.control + "/stalled"); }, 5000));
        ASSERT_TRUE(TypeKeys(sway, "p"));
        Picture held;
        EXPECT_TRUE(GrabSettled(sway, OutputName(0), &held, 2000)) << "the hold did not stop the picture";
        ASSERT_TRUE(TypeKeys(sway, "c"));
        EXPECT_TRUE(WaitUntil([&] { return Exists(capture); }, 1000)) << "no capture while the read waits: " << SaverErrors(run);
        ASSERT_TRUE(TypeKeys(sway, "r"));
        ASSERT_TRUE(Exists(folder.control + "/stalled")) << "the read ended before the end";

        long long start = NowMs();
        if (c.bySignal) {
            kill(run.pid, SIGTERM);
        } else {
            ASSERT_TRUE(TypeKeys(sway, " "));
        }
        EXPECT_TRUE(WaitUntil([&] { return MainThreadEnded(run.pid); }, 1000)) << "still running 1 s after the end";
        Picture after;
        std::string where;
        EXPECT_TRUE(WaitUntil([&] { return GrabOutput(sway, OutputName(0), &after) && after.pixels == before.pixels; },
                              1000)) << "the surface is still up";
        std::cout << "  the screen was given back " << NowMs() - start << " ms after the end, the read still waiting\n";
        unlink((folder.control + "/stall").c_str());
        int status = -1;
        ASSERT_TRUE(WaitForExit(&run, 5000, &status));
        EXPECT_EQ(c.bySignal ? 128 + SIGTERM : 0, status) << SaverErrors(run);
    }
}
