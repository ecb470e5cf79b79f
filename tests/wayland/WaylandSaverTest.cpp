// The real program in a headless sway of each test's own, driven with real input: the
// frame on its output shows what the core's stream and scroll step give, the capture holds
// the same frame bits, the bands and every other output show what they showed before;
// P holds, R resumes, C during a hold writes the capture; any other key, a button or a
// move past the slack ends it with status 0 within a second; an output that comes while
// it runs is covered too; the idle daemon starts it, and the locker after it on time.
#include "tests/linux/MessageShape.h"
#include "tests/wayland/WaylandRig.h"

#include "core/FrameLayout.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

const int kRows = 7;
const int kWidthPercent = 45;
const int kHeightPercent = 55;

std::vector<std::string> SaverArguments(const std::string& folder, const std::string& capture) {
    return {"-folder", folder, "-no-settings-file", "-rows", std::to_string(kRows), "-delay", "30", "-width",
            std::to_string(kWidthPercent), "-height", std::to_string(kHeightPercent), "-capture", capture};
}

// Waits until the frame's bottom row shows bytes (no longer the desktop, no longer white).
bool WaitForBytes(const Compositor& compositor, const std::string& output, const RECT& frame,
                  const Picture& before) {
    return WaitUntil([&] {
        Picture now;
        if (!GrabOutput(compositor, output, &now) || now.width != before.width) return false;
        int x = (frame.left + frame.right) / 2;
        uint32_t pixel = now.At(x, frame.bottom - 1);
        return pixel != before.At(x, frame.bottom - 1) && pixel != 0xffffff;
    }, 5000);
}

// Starts the saver over the fixture folder on a sway whose first output is 640x480 and
// waits until its frame there shows the stream: `before` is that output as it was.
void CoverFirstOutput(const Compositor& sway, Picture* before, SaverRun* run) {
    ASSERT_TRUE(GrabOutput(sway, OutputName(0), before));
    ASSERT_TRUE(StartSaver(sway, SaverArguments(MakeFixtureFolder(), MakeTestFolder("capture") + "/x.bmp"), run));
    ASSERT_TRUE(WaitForBytes(sway, OutputName(0), LayoutFrameRect(640, 480, kWidthPercent, kHeightPercent), *before))
        << SaverErrors(*run);
}

}  // namespace

TEST(WaylandSaver, FrameCaptureBandsAndOtherOutputs) {
    if (!CanRunSway()) GTEST_SKIP() << "no headless sway, grim and wtype here";
    struct Case {
        int line;
        std::vector<OutputSpec> outputs;
        const char* output;  // -output, or null
        size_t frameOutput;
    } cases[] = {
        {__LINE__, {{640, 480, 0, 0, 1}, {320, 240, 640, 0, 1}}, nullptr, 0},
        {__LINE__, {{640, 480, 0, 0, 1}, {320, 240, 640, 0, 1}}, "HEADLESS-2", 1},
        // Where outputs have no names (wl_output before version 4) they have descriptions.
        {__LINE__, {{640, 480, 0, 0, 1}, {320, 240, 640, 0, 1}}, "Headless output 2", 1},
        // At any scale the buffer is at the output's device pixels: the same frame as at 1,
        // the desktop at its true size and place around it. (Sway tells clients the next
        // whole scale; the sizes are whole logical pixels at the true one, as sway 1.7
        // resamples a surface whose logical size is not.)
        {__LINE__, {{800, 600, 0, 0, 1.25}}, nullptr, 0},
        {__LINE__, {{900, 600, 0, 0, 1.5}}, nullptr, 0},
        {__LINE__, {{640, 480, 0, 0, 2}}, nullptr, 0},
        {__LINE__, {{900, 600, 0, 0, 3}}, nullptr, 0},
    };
    std::string folder = MakeFixtureFolder();
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        Compositor sway;
        ASSERT_TRUE(StartSway(&sway, c.outputs, c.outputs.size()));
        std::vector<Picture> before(c.outputs.size());
        for (size_t i = 0; i < c.outputs.size(); i++) {
            ASSERT_TRUE(GrabOutput(sway, OutputName(i), &before[i]));
        }
        std::string capture = MakeTestFolder("capture") + "/held.bmp";
        std::vector<std::string> arguments = SaverArguments(folder, capture);
        if (c.output) arguments.insert(arguments.end(), {"-output", c.output});
        SaverRun run;
        ASSERT_TRUE(StartSaver(sway, arguments, &run));
        const OutputSpec& shown = c.outputs[c.frameOutput];
        const std::string name = OutputName(c.frameOutput);
        RECT frame = LayoutFrameRect(shown.width, shown.height, kWidthPercent, kHeightPercent);
        int width = frame.right - frame.left;
        int height = frame.bottom - frame.top;
        ASSERT_TRUE(WaitForBytes(sway, name, frame, before[c.frameOutput])) << SaverErrors(run);

        ASSERT_TRUE(TypeKeys(sway, "p"));
        Picture held;
        ASSERT_TRUE(GrabSettled(sway, name, &held));
        std::vector<BYTE> bits;
        EXPECT_LE(0, MatchingSteps(PartOf(held, frame), folder, width, height, kRows, 600, &bits))
            << "the frame is no state of the stream";
        std::string where;
        EXPECT_TRUE(SameOutside(held, before[c.frameOutput], frame, &where)) << "bands: " << where;
        for (size_t i = 0; i < c.outputs.size(); i++) {
            if (i == c.frameOutput) continue;
            Picture other;
            ASSERT_TRUE(GrabOutput(sway, OutputName(i), &other));
            EXPECT_TRUE(SamePicture(other, before[i], &where)) << OutputName(i) << ": " << where;
        }

        ASSERT_TRUE(TypeKeys(sway, "c"));
        EXPECT_TRUE(WaitUntil([&] { return Exists(capture); }, 1000)) << SaverErrors(run);
        std::string written;
        ReadWholeFile(capture, &written);
        if (!bits.empty()) {
            EXPECT_TRUE(written == CaptureFileFor(bits, width, height)) << "the capture differs";
        }

        ASSERT_TRUE(TypeKeys(sway, "r"));
        EXPECT_TRUE(WaitUntil([&] {
            Picture now;
            return GrabOutput(sway, name, &now) && PartOf(now, frame).pixels != PartOf(held, frame).pixels;
        }, 1000)) << "R did not resume";

        ASSERT_TRUE(TypeKeys(sway, "x"));
        int status = -1;
        ASSERT_TRUE(WaitForExit(&run, 1000, &status)) << "still running 1 s after the key";
        EXPECT_EQ(0, status);
        Picture after;
        ASSERT_TRUE(GrabSettled(sway, name, &after));
        EXPECT_TRUE(SamePicture(after, before[c.frameOutput], &where)) << "the desktop after: " << where;
    }
}

TEST(WaylandSaver, InputThatEndsItAndInputThatDoesNot) {
    if (!CanRunSway()) GTEST_SKIP() << "no headless sway, grim and wtype here";
    enum Action { kType, kNamedKey, kMove, kClick };
    struct Case {
        int line;
        Action action;
        const char* key;
        int dx;
        bool ends;
    } cases[] = {
        {__LINE__, kType, "x", 0, true},
        {__LINE__, kNamedKey, "Escape", 0, true},
        {__LINE__, kNamedKey, "Shift_L", 0, true},
        {__LINE__, kType, "P", 0, false},  // a hold, whatever the case
        {__LINE__, kMove, nullptr, 40, true},
        {__LINE__, kMove, nullptr, 3, false},  // within the slack
        {__LINE__, kClick, nullptr, 0, true},
    };
    Compositor sway;
    ASSERT_TRUE(StartSway(&sway, {{640, 480, 0, 0, 1}}, 1));
    Picture before;
    ASSERT_TRUE(GrabOutput(sway, OutputName(0), &before));
    std::string folder = MakeFixtureFolder();
    RECT frame = LayoutFrameRect(640, 480, kWidthPercent, kHeightPercent);
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        // The pointer stands in the middle before the start, where the move begins.
        ASSERT_TRUE(MovePointer(sway, 320, 240, 640, 480, 0, 0));
        SaverRun run;
        ASSERT_TRUE(StartSaver(sway, SaverArguments(folder, MakeTestFolder("capture") + "/x.bmp"), &run));
        ASSERT_TRUE(WaitForBytes(sway, OutputName(0), frame, before)) << SaverErrors(run);
        bool done = c.action == kType       ? TypeKeys(sway, c.key)
                    : c.action == kNamedKey ? PressNamedKey(sway, c.key)
                    : c.action == kMove     ? MovePointer(sway, 320, 240, 640, 480, c.dx, 0)
                                            : ClickButton(sway);
        ASSERT_TRUE(done);
        int status = -1;
        bool ended = WaitForExit(&run, 1000, &status);
        EXPECT_EQ(c.ends, ended);
        if (ended) {
            EXPECT_EQ(0, status);
        } else {
            ASSERT_TRUE(TypeKeys(sway, "q"));
            ASSERT_TRUE(WaitForExit(&run, 1000, &status));
        }
    }
}

// An output that appears while the saver runs gets a surface too: the pointer moved over
// it reaches the saver, which ends.
TEST(WaylandSaver, AnOutputAddedWhileItRunsIsCovered) {
    if (!CanRunSway()) GTEST_SKIP() << "no headless sway, grim and wtype here";
    Compositor sway;
    ASSERT_TRUE(StartSway(&sway, {{640, 480, 0, 0, 1}, {320, 240, 640, 0, 1}}, 1));
    Picture before;
    SaverRun run;
    ASSERT_NO_FATAL_FAILURE(CoverFirstOutput(sway, &before, &run));
    RECT frame = LayoutFrameRect(640, 480, kWidthPercent, kHeightPercent);
    ASSERT_TRUE(AddSwayOutput(&sway));
    Picture added;
    ASSERT_TRUE(WaitUntil([&] { return GrabOutput(sway, OutputName(1), &added) && added.width == 320; }, 3000));
    usleep(300000);
    int status = -1;
    ASSERT_FALSE(WaitForExit(&run, 10, &status)) << "ended when the output came: " << SaverErrors(run);
    // The frame stays where it was.
    Picture frameOutput;
    ASSERT_TRUE(GrabOutput(sway, OutputName(0), &frameOutput));
    std::string where;
    EXPECT_TRUE(SameOutside(frameOutput, before, frame, &where)) << where;
    ASSERT_TRUE(MovePointer(sway, 700, 100, 960, 480, 40, 0));
    ASSERT_TRUE(WaitForExit(&run, 1000, &status)) << "the pointer over the new output did not reach it";
    EXPECT_EQ(0, status);
}

// True while a process runs whose command line (its words each ended by a zero byte)
// holds `words`.
bool ProcessWithWords(const std::string& words) {
    DIR* proc = opendir("/proc");
    bool found = false;
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        std::string line;
        if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9' &&
            ReadWholeFile(std::string("/proc/") + entry->d_name + "/cmdline", &line)) {
            found = found || line.find(words) != std::string::npos;
        }
    }
    if (proc) closedir(proc);
    return found;
}

// The idle recipe with a locker, as the manual gives it: swayidle without -w starts the
// saver after its timeout and the locker after its own while the saver still runs (with
// -w the lock would wait for the saver's end); a key ends the saver and the lock is there.
TEST(WaylandSaver, TheIdleRecipeStartsItAndLocksOnTime) {
    if (!CanRunSway()) GTEST_SKIP() << "no headless sway, grim and wtype here";
    if (RunInCompositor(Compositor(), {"swaylock", "-v"}) != 0) GTEST_SKIP() << "no swaylock here";
    Compositor sway;
    ASSERT_TRUE(StartSway(&sway, {{640, 480, 0, 0, 1}}, 1));
    Picture before;
    ASSERT_TRUE(GrabOutput(sway, OutputName(0), &before));
    std::string folder = MakeFixtureFolder();
    std::string command = std::string(VELLOMAR_PROGRAM) + " -no-settings-file -folder " + folder + " -rows 7 -delay 30 -width " +
                          std::to_string(kWidthPercent) + " -height " + std::to_string(kHeightPercent);
    // A colour of this test's own: the lock it starts is found among the machine's processes.
    char colour[8];
    snprintf(colour, sizeof colour, "%06x", (unsigned)(getpid() * 2654435761u) & 0xffffffu);
    SaverRun idle;
    long long start = NowMs();
    ASSERT_TRUE(StartProgram(sway, {"swayidle", "timeout", "1", command, "timeout", "2",
                                    std::string("swaylock -c ") + colour}, &idle));
    RECT frame = LayoutFrameRect(640, 480, kWidthPercent, kHeightPercent);
    usleep(500000);
    Picture early;
    ASSERT_TRUE(GrabOutput(sway, OutputName(0), &early));
    std::string where;
    EXPECT_TRUE(SamePicture(early, before, &where)) << "started before its timeout";
    ASSERT_TRUE(WaitForBytes(sway, OutputName(0), frame, before)) << "not started";
    std::cout << "  shown " << NowMs() - start << " ms after swayidle started\n";
    // The lock itself, not swayidle's words for it (one word there).
    std::string lockWords = std::string("swaylock") + '\0' + "-c" + '\0' + colour + '\0';
    EXPECT_TRUE(WaitUntil([&] { return ProcessWithWords(lockWords); }, 3000))
        << "the lock did not come while the saver ran";
    Picture covered;
    ASSERT_TRUE(GrabOutput(sway, OutputName(0), &covered));
    EXPECT_NE(before.At(frame.left, frame.bottom - 1), covered.At(frame.left, frame.bottom - 1)) << "the saver ended";
    ASSERT_TRUE(TypeKeys(sway, "x"));
    uint32_t lock = (uint32_t)strtoul(colour, nullptr, 16);
    Picture after;
    EXPECT_TRUE(WaitUntil([&] { return GrabOutput(sway, OutputName(0), &after) && after.At(0, 0) == lock; }, 1000))
        << "the lock is not there after the key";
}

// A folder that goes away while it runs: the frame's output shows the reason instead of the
// picture, light words on the dark in the middle, and the other output its desktop.
TEST(WaylandSaver, AFolderThatGoesIsToldOnTheFrameOutput) {
    if (!CanRunSway()) GTEST_SKIP() << "no headless sway, grim and wtype here";
    Compositor sway;
    ASSERT_TRUE(StartSway(&sway, {{640, 480, 0, 0, 1}, {320, 240, 640, 0, 1}}, 2));
    Picture before;
    ASSERT_TRUE(GrabOutput(sway, OutputName(1), &before));
    std::string folder = MakeTestFolder("going");
    Touch(folder + "/file");
    SaverRun run;
    ASSERT_TRUE(StartSaver(sway, SaverArguments(folder, MakeTestFolder("capture") + "/x.bmp"), &run));
    Picture shown;
    RECT frame = LayoutFrameRect(640, 480, kWidthPercent, kHeightPercent);
    ASSERT_TRUE(WaitUntil([&] {
        // Its one file is empty: a white frame, or already the message that it holds nothing.
        return GrabOutput(sway, OutputName(0), &shown) &&
               (shown.At(frame.left, frame.top) == 0xffffff || ShowsMessage(shown));
    }, 5000));
    unlink((folder + "/file").c_str());
    rmdir(folder.c_str());
    // The words lie about the middle, a line of them about 1/30 of the output's height.
    ASSERT_TRUE(WaitUntil([&] {
        return SaverErrors(run).find("there is no such folder") != std::string::npos &&
               GrabOutput(sway, OutputName(0), &shown) && ShowsMessage(shown);
    }, 4000)) << "no message: " << SaverErrors(run);
    MessageShape shape = MeasureMessage(shown);
    EXPECT_GE(shape.bottom - shape.top + 1, 480 / 60);
    EXPECT_LE(abs(shape.top - (479 - shape.bottom)), 40);
    EXPECT_NE(std::string::npos, SaverErrors(run).find("cannot read the folder '" + folder + "'"));
    Picture other;
    ASSERT_TRUE(GrabOutput(sway, OutputName(1), &other));
    std::string where;
    EXPECT_TRUE(SamePicture(other, before, &where)) << where;
}

// What ends it other than the user: a folder typed wrong or an output it does not have,
// before anything covers the screen, with the line that says why and status 2; the compositor's going while it runs,
// at once, with status 1 and the one line that says so.
TEST(WaylandSaver, AFolderTypedWrongAndALostCompositorEndIt) {
    if (!CanRunSway()) GTEST_SKIP() << "no headless sway, grim and wtype here";
    Compositor sway;
    ASSERT_TRUE(StartSway(&sway, {{640, 480, 0, 0, 1}}, 1));
    Picture before;
    ASSERT_TRUE(GrabOutput(sway, OutputName(0), &before));
    std::string capture = MakeTestFolder("capture") + "/x.bmp";
    SaverRun wrong;
    ASSERT_TRUE(StartSaver(sway, SaverArguments("/no/such/folder", capture), &wrong));
    int status = -1;
    ASSERT_TRUE(WaitForExit(&wrong, 2000, &status));
    EXPECT_EQ(2, status);
    EXPECT_EQ("vellomar: there is no folder '/no/such/folder'\n", SaverErrors(wrong));
    Picture after;
    ASSERT_TRUE(GrabOutput(sway, OutputName(0), &after));
    std::string where;
    EXPECT_TRUE(SamePicture(after, before, &where)) << where;
    // An output it does not have: the line lists those it has, by number and name.
    std::string folder = MakeFixtureFolder();
    std::vector<std::string> arguments = SaverArguments(folder, capture);
    arguments.insert(arguments.end(), {"-output", "HDMI-A-1"});
    ASSERT_TRUE(StartSaver(sway, arguments, &wrong));
    ASSERT_TRUE(WaitForExit(&wrong, 2000, &status));
    EXPECT_EQ(2, status);
    EXPECT_EQ("vellomar: there is no output 'HDMI-A-1' (there are 1 'HEADLESS-1')\n", SaverErrors(wrong));

    SaverRun run;
    ASSERT_TRUE(StartSaver(sway, SaverArguments(folder, capture), &run));
    RECT frame = LayoutFrameRect(640, 480, kWidthPercent, kHeightPercent);
    ASSERT_TRUE(WaitForBytes(sway, OutputName(0), frame, before)) << SaverErrors(run);
    StopCompositor(&sway);
    ASSERT_TRUE(WaitForExit(&run, 1000, &status)) << "still running 1 s after the compositor went";
    EXPECT_EQ(1, status);
    EXPECT_EQ("vellomar: the compositor has gone away\n", SaverErrors(run));
}

// Every seat is heard: a key typed on a second seat ends it. (wtype types on the last seat
// the compositor announces, here seat1, which `swaymsg seat seat1 ...` makes while sway
// runs; a seat named only in sway's config is not made until a device joins it.)
TEST(WaylandSaver, AKeyOnASecondSeatEndsIt) {
    if (!CanRunSway()) GTEST_SKIP() << "no headless sway, grim and wtype here";
    Compositor sway;
    ASSERT_TRUE(StartSway(&sway, {{640, 480, 0, 0, 1}}, 1));
    ASSERT_EQ(0, RunInCompositor(sway, {"swaymsg", "seat", "seat1", "hide_cursor", "100000"}));
    Picture before;
    SaverRun run;
    ASSERT_NO_FATAL_FAILURE(CoverFirstOutput(sway, &before, &run));
    ASSERT_TRUE(TypeKeys(sway, "x"));
    int status = -1;
    ASSERT_TRUE(WaitForExit(&run, 1000, &status)) << "a key on seat1 did not end it";
    EXPECT_EQ(0, status);
}

// Outputs that change while it runs: after a mode change the desktop is taken again and
// the frame laid out again at the new size (its bytes go on where the stream was), the
// bands the desktop at that size; an output disabled leaves it running (sway 1.7 tells its
// clients nothing of that, neither a closed surface nor a removed global).
TEST(WaylandSaver, AModeChangeAndAnOutputDisabledWhileItRuns) {
    if (!CanRunSway()) GTEST_SKIP() << "no headless sway, grim and wtype here";
    Compositor sway;
    ASSERT_TRUE(StartSway(&sway, {{640, 480, 0, 0, 1}, {320, 240, 640, 0, 1}}, 2));
    Picture before;
    SaverRun run;
    ASSERT_NO_FATAL_FAILURE(CoverFirstOutput(sway, &before, &run));

    ASSERT_EQ(0, RunInCompositor(sway, {"swaymsg", "output", OutputName(0), "resolution", "800x600"}));
    RECT frame = LayoutFrameRect(800, 600, kWidthPercent, kHeightPercent);
    Picture resized;
    ASSERT_TRUE(WaitUntil([&] { return GrabOutput(sway, OutputName(0), &resized) && resized.width == 800; }, 3000));
    ASSERT_TRUE(WaitForBytes(sway, OutputName(0), frame, resized)) << SaverErrors(run);
    ASSERT_TRUE(TypeKeys(sway, "p"));
    Picture held;
    ASSERT_TRUE(GrabSettled(sway, OutputName(0), &held));

    ASSERT_EQ(0, RunInCompositor(sway, {"swaymsg", "output", OutputName(1), "disable"}));
    usleep(300000);
    int status = -1;
    ASSERT_FALSE(WaitForExit(&run, 10, &status)) << "ended when an output went: " << SaverErrors(run);
    ASSERT_TRUE(TypeKeys(sway, "x"));
    ASSERT_TRUE(WaitForExit(&run, 1000, &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ("", SaverErrors(run));
    Picture after;
    ASSERT_TRUE(GrabSettled(sway, OutputName(0), &after));
    std::string where;
    EXPECT_TRUE(SameOutside(held, after, frame, &where)) << "bands after the mode change: " << where;
}

// Under a kiosk: cage configures its one toplevel first at 0x0 and then at its size, and
// with two outputs gives each full-screen toplevel the whole layout. A still frame (each
// step replaces it whole, one step in 30 s) is on one output within 3 s, a frame of the
// stream in order; everything else shows the desktop cage had (plain black).
TEST(WaylandSaver, UnderAKioskTheStillFrameShows) {
    if (!CanRunCage()) GTEST_SKIP() << "no cage and grim here";
    std::string folder = MakeFixtureFolder();
    const int kWidth = 1280;
    const int kHeight = 720;
    RECT frame = LayoutFrameRect(kWidth, kHeight, kWidthPercent, kHeightPercent);
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    for (int outputs : {1, 2}) {
        const testing::ScopedTrace row(__FILE__, __LINE__, std::to_string(outputs) + " output(s)");
        Compositor cage;
        long long start = NowMs();
        ASSERT_TRUE(StartCage(&cage, outputs, {VELLOMAR_PROGRAM, "-no-settings-file", "-folder", folder, "-delay",
                                               "30000", "-rows", "10000", "-width", std::to_string(kWidthPercent),
                                               "-height", std::to_string(kHeightPercent)}));
        // Read 2.5 s after the start, long after the last commit: what a kiosk shows of a
        // still surface, not what it showed while the surface was being committed.
        usleep((useconds_t)std::max(0LL, 2500 - (NowMs() - start)) * 1000);
        std::vector<Picture> shown(outputs);
        int withFrame = -1;
        for (int i = 0; i < outputs; i++) {
            ASSERT_TRUE(GrabOutput(cage, OutputName(i), &shown[i]));
            ASSERT_EQ(kWidth, shown[i].width);
            if (shown[i].At(frame.left, frame.bottom - 1) != 0) withFrame = i;
        }
        ASSERT_LE(0, withFrame) << "no frame 2.5 s after the start";
        std::vector<BYTE> bits;
        // The first or (laid out again when the kiosk gave the layout's size) the second.
        EXPECT_LE(0, MatchingSteps(PartOf(shown[withFrame], frame), folder, width, height, 10000, 1, &bits))
            << "not a frame of the stream in order";
        Picture black = {kWidth, kHeight, std::vector<uint32_t>((size_t)kWidth * kHeight, 0)};
        std::string where;
        EXPECT_TRUE(SameOutside(shown[withFrame], black, frame, &where)) << "bands: " << where;
        for (int i = 0; i < outputs; i++) {
            if (i != withFrame) {
                EXPECT_TRUE(SamePicture(shown[i], black, &where)) << OutputName(i) << ": " << where;
            }
        }
    }
}

// An output removed while it runs (mutter takes a monitor's wl_output global away; sway
// 1.7 never does): its surface, its buffers and the output itself are let go at once, and
// the saver goes on over the other until it is ended.
TEST(WaylandSaver, AnOutputRemovedIsLetGo) {
    if (RunInCompositor(Compositor(), {"mutter", "--version"}) != 0 ||
        RunInCompositor(Compositor(), {"/usr/bin/python3", "-c", "import gi"}) != 0) {
        GTEST_SKIP() << "no mutter or python3-gi here";
    }
    Compositor mutter;
    mutter.runtime = MakeTestFolder("runtime");
    mutter.folder = MakeTestFolder("mutter");
    std::string bus = mutter.runtime + "/bus";
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
    SaverRun daemon;
    ASSERT_TRUE(StartProgram(mutter, {"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus}, &daemon));
    ASSERT_TRUE(WaitUntil([&] { return Exists(bus); }, 5000));
    SaverRun server;
    ASSERT_TRUE(StartProgram(mutter, {"mutter", "--headless", "--wayland", "--no-x11", "--wayland-display",
                                      "wayland-gone", "--virtual-monitor", "640x480", "--virtual-monitor", "320x240"},
                             &server));
    ASSERT_TRUE(WaitUntil([&] { return Exists(mutter.runtime + "/wayland-gone"); }, 10000));
    mutter.socket = "wayland-gone";
    ASSERT_TRUE(WaitUntil([&] {
        return RunInCompositor(mutter, {"gdbus", "call", "--session", "-d", "org.gnome.Mutter.DisplayConfig", "-o",
                                        "/org/gnome/Mutter/DisplayConfig", "-m",
                                        "org.gnome.Mutter.DisplayConfig.GetCurrentState"}) == 0;
    }, 10000));
    std::string folder = MakeFixtureFolder();
    SaverRun run;
    // The protocol log on its standard error shows what it lets go and when.
    ASSERT_TRUE(StartSaver(mutter, SaverArguments(folder, MakeTestFolder("capture") + "/x.bmp"), &run,
                           {"WAYLAND_DEBUG=client"}));
    ASSERT_TRUE(WaitUntil([&] {
        std::string log = SaverErrors(run);
        return log.find("-> wl_surface@") != std::string::npos && log.find("wl_callback") != std::string::npos;
    }, 5000)) << "no surfaces";
    usleep(500000);
    ASSERT_EQ(0, RunInCompositor(mutter, {"/usr/bin/python3", VELLOMAR_MUTTER_MONITORS}));
    std::string log;
    ASSERT_TRUE(WaitUntil([&] {
        log = SaverErrors(run);
        return log.find("global_remove") != std::string::npos;
    }, 5000)) << "mutter did not take the output away";
    usleep(500000);
    int status = -1;
    ASSERT_FALSE(WaitForExit(&run, 10, &status)) << "ended when an output went";
    log = SaverErrors(run);
    // Requests after the removal, line by line: "[time]  -> wl_surface@12.destroy()".
    std::string after = log.substr(log.find("global_remove"));
    auto sent = [&](const std::string& object, const std::string& request) {
        size_t at = 0;
        while ((at = after.find("-> " + object + "@", at)) != std::string::npos) {
            size_t end = after.find('\n', at);
            if (after.substr(at, end - at).find("." + request + "()") != std::string::npos) return true;
            at = end;
        }
        return false;
    };
    EXPECT_TRUE(sent("xdg_toplevel", "destroy"));
    EXPECT_TRUE(sent("wl_surface", "destroy"));
    EXPECT_TRUE(sent("wl_buffer", "destroy"));
    EXPECT_TRUE(sent("wl_output", "release"));
    EXPECT_EQ(std::string::npos, log.find("ERROR")) << log.substr(0, 2000);
    kill(run.pid, SIGTERM);
    ASSERT_TRUE(WaitForExit(&run, 2000, &status));
    EXPECT_EQ(128 + SIGTERM, status);
    kill(server.pid, SIGTERM);
    kill(daemon.pid, SIGTERM);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
