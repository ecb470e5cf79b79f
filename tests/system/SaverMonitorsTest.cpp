// The full-screen saver on two monitors, whichever arrangement this screen was given
// (a second monitor right of the primary, or left of it so that the virtual screen starts
// at negative coordinates): the window covers both, the frame is centred on the primary,
// and the frozen desktop shows on both, also on a display scaled to 150 %.
#define _WIN32_WINNT 0x0A00  // the per-window DPI queries

#include "tests/system/SystemRig.h"

#include "platform/testing/TestDrive.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace {


std::string Text(const RECT& r) {
    char text[80];
    snprintf(text, sizeof text, "{%ld, %ld, %ld, %ld}", (long)r.left, (long)r.top, (long)r.right,
             (long)r.bottom);
    return text;
}

BOOL CALLBACK CountMonitor(HMONITOR, HDC, LPRECT, LPARAM count) {
    ++*(int*)count;
    return TRUE;
}

class SaverMonitors : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeFixture(&fixture));
        CreateDirectoryA("c:\\temp", nullptr);
        DeleteFileA(kCapturePath);
        all = VirtualScreen();
        int monitors = 0;
        EnumDisplayMonitors(nullptr, nullptr, CountMonitor, (LPARAM)&monitors);
        ASSERT_EQ(2, monitors) << "this test needs a screen of two monitors";
        // The default 80 % x 100 % on the primary, whose top-left is the screen origin.
        int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        int fw = w * 80 / 100;
        frame = RECT{(w - fw) / 2, 0, (w - fw) / 2 + fw, h};
    }
    void TearDown() override {
        EndSaver(&run);
        if (desktop) DestroyWindow(desktop);
        Pump(100);
    }
    void ShowDesktop() {
        desktop = ShowPatternWindow(all, 0, WS_POPUP);
        ASSERT_TRUE(PumpUntil(10000, [&] { return CheckPattern(CaptureScreen(), all, 0).empty(); }))
            << "the test's own picture did not reach the screen";
    }
    // Runs the saver, changes the desktop under it, holds and captures; checks the
    // window, the frame, the bands on both monitors and the capture file.
    void RunAndCheck(UINT dpi) {
        ShowDesktop();
        ASSERT_TRUE(WriteSettings(TestSettings{}));
        ASSERT_TRUE(StartSaver("/s", &run));
        EXPECT_EQ(dpi, GetDpiForWindow(run.window)) << "the saver runs at another scale";
        RECT placed;
        GetWindowRect(run.window, &placed);
        EXPECT_EQ(Text(all), Text(placed)) << "the saver does not cover the virtual screen";

        SetPatternVariant(desktop, 1);
        InvalidateRect(run.window, nullptr, FALSE);
        Pump(500);
        SendKey('P');
        ScreenShot held;
        ASSERT_TRUE(WaitForStill(500, 10000, &held)) << "P does not hold";
        EXPECT_EQ("", CheckFrameAgainstStream(held, frame, 1, fixture.stream)) << "frame " << Text(frame);
        // Everything outside the frame, on both monitors: the desktop of the start.
        const RECT outside[] = {{all.left, all.top, frame.left, all.bottom},
                                {frame.right, all.top, all.right, all.bottom},
                                {frame.left, all.top, frame.right, frame.top},
                                {frame.left, frame.bottom, frame.right, all.bottom}};
        for (const RECT& r : outside)
            EXPECT_EQ("", CheckPattern(held, r, 0)) << "outside the frame, " << Text(r);

        SendKey('C');
        std::string file;
        ASSERT_TRUE(WaitForCapture(frame.right - frame.left, frame.bottom - frame.top, &file, 10000))
            << "no capture of the frame";
        EXPECT_EQ("", CheckCaptureAgainstScreen(file, held, frame));
        SendKey('X');
        EXPECT_TRUE(WaitForExit(&run, 10000));
    }

    Fixture fixture;
    RECT all = {};
    RECT frame = {};
    HWND desktop = nullptr;
    SaverRun run;
};

// The system's scale for a display is its DPI (144 is 150 %), which the run may set
// (VELLOMAR_DPI, set in the prefix before this program starts). A DPI-aware saver sees
// device pixels, so the layout, the frame and the bands stay exactly as at 96.
TEST_F(SaverMonitors, CoversEveryMonitorWithTheFrameOnThePrimary) {
    const char* scaled = getenv("VELLOMAR_DPI");
    RunAndCheck(scaled ? (UINT)atoi(scaled) : 96);
}

// What the saver's window tells of the awareness it asked for. Under Wine 8 every
// process is per-monitor aware, manifest or not; on Windows this is the manifest at work.
TEST_F(SaverMonitors, TheSaverWindowIsPerMonitorDpiAware) {
    ASSERT_TRUE(WriteSettings(TestSettings{}));
    ASSERT_TRUE(StartSaver("/s", &run));
    EXPECT_EQ(DPI_AWARENESS_PER_MONITOR_AWARE,
              GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(run.window)));
}

}  // namespace
