// The real program standalone on an X server of its own, driven with real input: the
// frame shows what the core's stream and scroll step give, the capture holds the same
// frame bits, the desktop around the frame is the screen as it was before the start;
// P holds, R resumes, C during a hold writes the capture; everything else ends it.
// GoogleTest before Xlib, whose None macro would otherwise rename a GoogleTest type.
#include <gtest/gtest.h>

#include "tests/x11/X11Rig.h"

#include "core/FrameLayout.h"

#include <X11/keysym.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const int kScreenWidth = 640;
const int kScreenHeight = 480;

// The frame on the screen equals the model, as this screen shows it, after some number of
// steps: that number, or -1 when it equals none up to `limit`.
int MatchingSteps(Display* display, const Picture& shown, const std::string& folder, int width, int height,
                  int rows, int limit, std::vector<BYTE>* bits) {
    return MatchingSteps(shown, folder, width, height, rows, limit, bits,
                         [display](const std::vector<BYTE>& b, int w, int h) { return FramePicture(b, w, h, display); });
}

bool SameRect(const Picture& screen, const Picture& now, const RECT& rect, std::string* where) {
    for (int y = rect.top; y < rect.bottom; y++) {
        for (int x = rect.left; x < rect.right; x++) {
            if (screen.At(x, y) != now.At(x, y)) {
                char text[96];
                snprintf(text, sizeof text, "at %d,%d: %06x before, %06x now", x, y, screen.At(x, y), now.At(x, y));
                *where = text;
                return false;
            }
        }
    }
    return true;
}

// Waits (at most 3 s) until the frame stands still after a hold: two reads 150 ms apart
// that agree; `held` is the last read.
bool WaitForHeldPicture(Display* display, const RECT& frame, Picture* held) {
    return WaitUntil(
        [&] {
            Picture first = ReadScreen(display, frame);
            usleep(150000);
            *held = ReadScreen(display, frame);
            std::string where;
            return SamePicture(first, *held, &where);
        },
        3000);
}

// Waits until the saver holds the input and has drawn its frame (it reads the pointer
// between the two), so that input from now on is its own.
bool WaitUntilReady(XServer* server, const Picture& desktop, const RECT& frame) {
    Display* display = server->display;
    return WaitUntil([&] { return InputGrabbedElsewhere(display); }, 5000) &&
           WaitUntil(
               [&] {
                   RECT centre = {(frame.left + frame.right) / 2, frame.bottom - 1,
                                  (frame.left + frame.right) / 2 + 1, frame.bottom};
                   Picture now = ReadScreen(display, centre);
                   return now.At(0, 0) != desktop.At(centre.left, centre.top);
               },
               5000);
}

}  // namespace

// Gives the server the monitors, each "NAME geometry output" as xrandr --setmonitor takes
// them (a name starting with * is the primary).
bool SetMonitors(const XServer& server, const std::vector<std::vector<std::string>>& monitors) {
    for (const std::vector<std::string>& monitor : monitors) {
        std::vector<std::string> words = {"xrandr", "-display", server.name, "--setmonitor"};
        words.insert(words.end(), monitor.begin(), monitor.end());
        pid_t pid = SpawnQuietly(words);
        int status = -1;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return false;
        }
    }
    return true;
}

TEST(X11Saver, FrameCaptureAndBandsOnEveryKindOfDisplay) {
    std::string folder = MakeFixtureFolder();
    const int kRows = 7;
    struct Case {
        int line;
        const char* screen;
        std::vector<std::string> serverOptions;
        std::vector<std::vector<std::string>> monitors;
        RECT area;  // where the frame is centred
    } cases[] = {
        {__LINE__, "640x480x24", {}, {}, {0, 0, 640, 480}},
        // plain puts, as to a remote display
        {__LINE__, "640x480x24", {"-extension", "MIT-SHM"}, {}, {0, 0, 640, 480}},
        {__LINE__, "640x480x16", {}, {}, {0, 0, 640, 480}},
        // Two monitors, the primary on the right and smaller: the window covers both, the
        // frame is centred on the primary.
        {__LINE__, "1440x600x24", {}, {{"MON2", "800/203x600/152+0+0", "screen"},
                                       {"*MON1", "640/162x480/122+800+0", "none"}}, {800, 0, 1440, 480}},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, c.screen);
        XServer server;
        XServerScope serverScope = {&server};
        ASSERT_TRUE(StartXServer(&server, c.screen, c.serverOptions));
        ASSERT_TRUE(SetMonitors(server, c.monitors));
        Display* display = server.display;
        const int screenWidth = DisplayWidth(display, DefaultScreen(display));
        const int screenHeight = DisplayHeight(display, DefaultScreen(display));
        Picture desktop = PaintDesktop(&server);
        std::string capture = MakeTestFolder("capture") + "/held.bmp";
        SaverRun run = StartSaver(server, {"-folder", folder, "-capture", capture, "-delay", "60", "-rows",
                                           std::to_string(kRows), "-width", "45", "-height", "55"});
        SaverScope runScope = {&run};
        RECT frame = LayoutFrameRectIn(c.area, 45, 55);
        int w = frame.right - frame.left;
        int h = frame.bottom - frame.top;
        ASSERT_TRUE(WaitUntilReady(&server, desktop, frame)) << SaverErrors(run);

        // Let it step a few times, then hold: the picture stands still.
        usleep(600000);
        PressKey(display, XK_p);
        Picture held;
        ASSERT_TRUE(WaitForHeldPicture(display, frame, &held));
        std::vector<BYTE> bits;
        int steps = MatchingSteps(display, held, folder, w, h, kRows, 400, &bits);
        EXPECT_GE(steps, 3) << "the held frame is no frame of the model";

        // The desktop around the frame: the screen as it was before the saver started.
        RECT all = {0, 0, screenWidth, screenHeight};
        Picture now = ReadScreen(display, all);
        std::string where;
        const RECT bands[] = {{0, 0, frame.left, screenHeight},
                              {frame.right, 0, screenWidth, screenHeight},
                              {0, 0, screenWidth, frame.top},
                              {0, frame.bottom, screenWidth, screenHeight}};
        for (const RECT& band : bands) {
            EXPECT_TRUE(SameRect(desktop, now, band, &where)) << where;
        }

        // C during the hold writes exactly those frame bits.
        PressKey(display, XK_c);
        std::string written;
        EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(capture, &written) && written.size() == 54u + bits.size(); },
                              3000));
        if (steps >= 0) {
            EXPECT_TRUE(written == CaptureFileFor(bits, w, h)) << "the capture differs from the held frame";
        }

        // R resumes: the frame moves on.
        PressKey(display, XK_r);
        EXPECT_TRUE(WaitUntil(
            [&] {
                std::string differs;
                return !SamePicture(held, ReadScreen(display, frame), &differs);
            },
            3000));
        PressKey(display, XK_q);
        int status = -1;
        EXPECT_TRUE(WaitForExit(&run, 3000, &status));
        EXPECT_EQ(0, status);
        // The one line a capture leaves on standard error.
        EXPECT_EQ("vellomar: the held frame was written to " + capture + "\n", SaverErrors(run));
        EndSaver(&run);
        StopXServer(&server);
    }
}

TEST(X11Saver, AFrameTallerThanAnImageSliceShowsWhole) {
    // A frame of 320 x 2400 at full-frame steps: its rows reach the server through two
    // image slices in turn, with and without shared memory.
    std::string folder = MakeFixtureFolder();
    struct Case {
        int line;
        std::vector<std::string> serverOptions;
    } cases[] = {
        {__LINE__, {}},
        {__LINE__, {"-extension", "MIT-SHM"}},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        XServer server;
        XServerScope serverScope = {&server};
        ASSERT_TRUE(StartXServer(&server, "400x2400x24", c.serverOptions));
        Display* display = server.display;
        Picture desktop = PaintDesktop(&server);
        SaverRun run = StartSaver(server, {"-folder", folder, "-delay", "60", "-rows", "10000"});
        SaverScope runScope = {&run};
        RECT frame = FrameRectFor(400, 2400, 80, 100);
        ASSERT_TRUE(WaitUntilReady(&server, desktop, frame)) << SaverErrors(run);
        usleep(300000);
        PressKey(display, XK_p);
        Picture held;
        ASSERT_TRUE(WaitForHeldPicture(display, frame, &held));
        std::vector<BYTE> bits;
        EXPECT_GE(MatchingSteps(display, held, folder, frame.right - frame.left, frame.bottom - frame.top, 10000, 100,
                                &bits),
                  1)
            << "the held frame is no frame of the model";
        PressKey(display, XK_q);
        int status = -1;
        EXPECT_TRUE(WaitForExit(&run, 3000, &status));
        EXPECT_EQ("", SaverErrors(run));
    }
}

TEST(X11Saver, InputThatEndsItAndInputThatDoesNot) {
    std::string folder = MakeFixtureFolder();
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "640x480x24"));
    Display* display = server.display;
    Picture desktop = PaintDesktop(&server);
    RECT frame = FrameRectFor(kScreenWidth, kScreenHeight, 80, 100);
    struct Case {
        int line;
        const char* what;
        std::function<void()> input;
        bool ends;
        bool captures;
    } cases[] = {
        {__LINE__, "a key", [&] { PressKey(display, XK_q); }, true, false},
        {__LINE__, "a modifier", [&] { PressKey(display, XK_Shift_L); }, true, false},
        {__LINE__, "R while stepping", [&] { PressKey(display, XK_r); }, true, false},
        {__LINE__, "C while stepping", [&] { PressKey(display, XK_c); }, true, false},
        {__LINE__, "a button", [&] { ClickButton(display, 1); }, true, false},
        {__LINE__, "the wheel", [&] { ClickButton(display, 4); }, true, false},
        {__LINE__, "a move of 5 pixels", [&] { MovePointer(display, 305, 200); }, true, false},
        {__LINE__, "a move of 4 pixels", [&] { MovePointer(display, 304, 196); }, false, false},
        {__LINE__, "P, then P again", [&] { PressKey(display, XK_p); PressKey(display, XK_p); }, false, false},
        {__LINE__, "P, then C", [&] { PressKey(display, XK_p); PressKey(display, XK_c); }, false, true},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, c.what);
        MovePointer(display, 300, 200);
        std::string capture = MakeTestFolder("capture") + "/c.bmp";
        SaverRun run = StartSaver(server, {"-folder", folder, "-capture", capture, "-delay", "20"});
        SaverScope runScope = {&run};
        ASSERT_TRUE(WaitUntilReady(&server, desktop, frame)) << SaverErrors(run);
        c.input();
        int status = -1;
        bool ended = WaitForExit(&run, c.ends ? 3000 : 700, &status);
        EXPECT_EQ(c.ends, ended);
        if (ended) {
            EXPECT_EQ(0, status);
        }
        std::string written;
        EXPECT_EQ(c.captures, ReadWholeFile(capture, &written));
        EXPECT_EQ(c.captures ? "vellomar: the held frame was written to " + capture + "\n" : "", SaverErrors(run));
        EndSaver(&run);
    }
    StopXServer(&server);
}

// -fps: the meter's lines in the lower left corner, over the frame here; the frame
// around them is still exactly a frame of the model (the steps move no meter pixels
// into it).
TEST(X11Saver, FrameRateOverTheFrame) {
    std::string folder = MakeFixtureFolder();
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "640x480x24"));
    Display* display = server.display;
    Picture desktop = PaintDesktop(&server);
    const int kRows = 3;
    SaverRun run = StartSaver(server, {"-folder", folder, "-fps", "-delay", "20", "-rows", std::to_string(kRows),
                                       "-width", "100", "-height", "100"});
    SaverScope runScope = {&run};
    RECT frame = FrameRectFor(kScreenWidth, kScreenHeight, 100, 100);
    ASSERT_TRUE(WaitUntilReady(&server, desktop, frame)) << SaverErrors(run);
    // The lines are redrawn after every step: past the first second they give a rate.
    usleep(1300000);
    PressKey(display, XK_p);
    usleep(300000);
    Picture held = ReadScreen(display, frame);
    // The meter: white text on black, within 10 to 60 pixels of the lower left corner.
    RECT meter = {10, kScreenHeight - 60, 160, kScreenHeight - 10};
    int white = 0;
    int black = 0;
    for (int y = meter.top; y < meter.bottom; y++) {
        for (int x = meter.left; x < meter.right; x++) {
            white += held.At(x, y) == 0xFFFFFF;
            black += held.At(x, y) == 0;
        }
    }
    EXPECT_GT(white, 100);
    EXPECT_GT(black, 1000);
    // Everything else is a frame of the model.
    auto inMeter = [&](int x, int y) { return x < meter.right && y >= meter.top - 40; };
    FrameModel model;
    ASSERT_TRUE(FrameModelStart(&model, folder, kScreenWidth, kScreenHeight, kRows));
    int found = -1;
    for (int steps = 0; steps <= 400 && found < 0; steps++) {
        Picture expected = FramePicture(model.bits, kScreenWidth, kScreenHeight, display);
        bool same = true;
        for (int y = 0; y < kScreenHeight && same; y++) {
            for (int x = 0; x < kScreenWidth && same; x++) {
                same = inMeter(x, y) || held.At(x, y) == expected.At(x, y);
            }
        }
        if (same) found = steps;
        FrameModelStep(&model);
    }
    FrameModelEnd(&model);
    EXPECT_GE(found, 10) << "the held frame is no frame of the model";
    EndSaver(&run);
    StopXServer(&server);
}
