// The full-screen saver and the preview on a 1024 x 768 true-colour screen, driven by real
// input. Frame for the default 80 % x 100 %: {102, 0, 921, 768}.
#include "tests/system/SystemRig.h"

#include "platform/testing/TestDrive.h"

#include <gtest/gtest.h>

namespace {

const RECT Frame = {102, 0, 921, 768};
const RECT LeftBand = {0, 0, 102, 768};
const RECT RightBand = {921, 0, 1024, 768};
const RECT WholeScreen = {0, 0, 1024, 768};
const char CapturePath[] = "c:\\temp\\vellomar.bmp";

class SaverScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeFixture(&fixture));
        before = DriveFingerprint(fixture);
        CreateDirectoryA("c:\\temp", nullptr);
        DeleteFileA(CapturePath);
    }
    void TearDown() override {
        EndSaver(&run);
        for (HWND w : windows) DestroyWindow(w);
        Pump(100);
        EXPECT_EQ(before, DriveFingerprint(fixture)) << "the shown drive was changed";
    }
    // The desktop the saver should freeze: the pattern over the whole screen.
    HWND ShowDesktop() {
        HWND w = ShowPatternWindow(WholeScreen, 0, WS_POPUP);
        windows.push_back(w);
        EXPECT_TRUE(PumpUntil(10000, [] { return CheckPattern(CaptureScreen(), WholeScreen, 0).empty(); }))
            << "the test's own picture did not reach the screen";
        return w;
    }
    void StartStepping(const Settings& settings) {
        ASSERT_TRUE(WriteSettings(settings));
        ASSERT_TRUE(StartSaver("/s", &run)) << "no saver window";
        ASSERT_TRUE(WaitForChange(Frame, 10000)) << "the frame does not move";
    }
    // Waits until the rectangle shows something other than it does now.
    bool WaitForChange(const RECT& r, DWORD milliseconds) {
        ScreenShot first = CaptureScreen();
        return PumpUntil(milliseconds, [&] { return !SameInside(first, CaptureScreen(), r); });
    }
    // Waits until the screen stays the same for `quiet` ms; returns that picture.
    bool WaitForStill(DWORD quiet, DWORD milliseconds, ScreenShot* still) {
        *still = CaptureScreen();
        return PumpUntil(milliseconds, [&] {
            Pump(quiet);
            ScreenShot now = CaptureScreen();
            bool same = now.pixels == still->pixels;
            *still = now;
            return same;
        });
    }
    bool StaysStill(const ScreenShot& still, DWORD milliseconds) {
        return !PumpUntil(milliseconds, [&] { return CaptureScreen().pixels != still.pixels; });
    }

    Fixture fixture;
    std::string before;
    SaverRun run;
    std::vector<HWND> windows;
};

TEST_F(SaverScreen, ShowsTheDriveInAFrozenDesktopHoldsCapturesAndResumes) {
    HWND desktop = ShowDesktop();
    StartStepping(Settings{});  // Delay 5, Rows 1, 80 % x 100 %

    // What lies under the saver changes now; the bands must keep the desktop of the start
    // even when the saver repaints all of its window.
    SetPatternVariant(desktop, 1);
    InvalidateRect(run.window, nullptr, FALSE);
    Pump(300);

    SendKey('P');
    ScreenShot held;
    ASSERT_TRUE(WaitForStill(500, 10000, &held)) << "P does not hold the picture";
    EXPECT_EQ("", CheckFrameAgainstStream(held, Frame, 1, fixture.stream));
    EXPECT_EQ("", CheckPattern(held, LeftBand, 0)) << "left band";
    EXPECT_EQ("", CheckPattern(held, RightBand, 0)) << "right band";
    EXPECT_TRUE(StaysStill(held, 1500)) << "the hold ended early";

    // C during the hold: the file holds exactly the frame on the screen.
    SendKey('C');
    const int stride = 2460;  // 819 pixels of 3 bytes, padded to a multiple of 4
    const size_t fileSize = 54 + (size_t)stride * 768;
    std::string file;
    ASSERT_TRUE(PumpUntil(10000, [&] {
        return TestReadFile(CapturePath, &file) && file.size() == fileSize;
    })) << "no capture file of " << fileSize << " bytes, have " << file.size();
    auto u32 = [&](size_t at) {
        return (uint32_t)(unsigned char)file[at] | (uint32_t)(unsigned char)file[at + 1] << 8 |
               (uint32_t)(unsigned char)file[at + 2] << 16 | (uint32_t)(unsigned char)file[at + 3] << 24;
    };
    EXPECT_EQ("BM", file.substr(0, 2));
    EXPECT_EQ(fileSize, u32(2));
    EXPECT_EQ(54u, u32(10));
    EXPECT_EQ(819u, u32(18));
    EXPECT_EQ(768u, u32(22));
    int wrong = 0;
    for (int m = 0; m < 768 && wrong < 5; ++m)  // file rows bottom-up
        for (int x = 0; x < 819; ++x) {
            size_t at = 54 + (size_t)m * stride + 3 * x;
            uint32_t pixel = (uint32_t)(unsigned char)file[at + 2] << 16 |
                             (uint32_t)(unsigned char)file[at + 1] << 8 | (unsigned char)file[at];
            if (pixel != held.At(Frame.left + x, 767 - m)) {
                ADD_FAILURE() << "capture row " << m << " pixel " << x << " differs from the screen";
                ++wrong;
                break;
            }
        }
    EXPECT_TRUE(StaysStill(held, 500)) << "C ended the hold";

    // P again during the hold keeps holding; R then resumes at once.
    SendKey('P');
    EXPECT_TRUE(StaysStill(held, 1000)) << "a second P let the picture move";
    SendKey('R');
    EXPECT_TRUE(WaitForChange(Frame, 3000)) << "R does not resume";
    EXPECT_TRUE(SameInside(held, CaptureScreen(), LeftBand) &&
                SameInside(held, CaptureScreen(), RightBand))
        << "the bands changed while stepping";

    SendKey('X');
    EXPECT_TRUE(WaitForExit(&run, 10000)) << "another key does not close the saver";
}

TEST_F(SaverScreen, InputThatIsNoCommandWhileSteppingCloses) {
    struct Case {
        int line;
        const char* what;
        void (*give)();
    };
    const Case cases[] = {
        {__LINE__, "R while stepping", [] { SendKey('R'); }},
        {__LINE__, "C while stepping", [] { SendKey('C'); }},
        {__LINE__, "a click", [] { SendClick(); }},
        {__LINE__, "a mouse movement", [] { SendMouseMove(60, 40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row at line " << c.line << ": " << c.what);
        StartStepping(Settings{});
        if (HasFatalFailure()) return;
        Pump(300);
        c.give();
        EXPECT_TRUE(WaitForExit(&run, 10000)) << "the saver is still running";
        EndSaver(&run);
        EXPECT_FALSE(TestPathExists(CapturePath)) << "a capture was written while stepping";
    }
}

// Disabled: under Wine 8 here, SetForegroundWindow on a window of the test moves the
// foreground (GetForegroundWindow agrees) but the saver goes on stepping, so it is not yet
// known whether WA_INACTIVE reaches it. Enable once deactivation is shown to arrive.
TEST_F(SaverScreen, DISABLED_LosingActivationHoldsFiveSecondsWithAShortDelay) {
    Settings settings;
    settings.delay = "50";
    StartStepping(settings);
    // A window of the test takes the activation: a small topmost one in the left band, so
    // that the X server does not hand the focus straight back to the saver under it.
    HWND other = ShowPatternWindow(RECT{0, 0, 50, 50}, 0, WS_POPUP, nullptr, WS_EX_TOPMOST);
    windows.push_back(other);

    DWORD start = GetTickCount();
    SetForegroundWindow(other);
    ScreenShot held;
    ASSERT_TRUE(WaitForStill(300, 3000, &held)) << "deactivation does not hold";
    EXPECT_TRUE(StaysStill(held, 3000 - (GetTickCount() - start))) << "moved within 3 s";
    ASSERT_TRUE(WaitForChange(Frame, 10000)) << "stepping does not resume after the hold";
    EXPECT_GE(GetTickCount() - start, 4000u) << "the hold was shorter than 5 s";

    // Deactivated again, and back within the hold: stepping resumes at once.
    SetForegroundWindow(other);
    ASSERT_TRUE(WaitForStill(300, 3000, &held));
    start = GetTickCount();
    SetForegroundWindow(run.window);
    EXPECT_TRUE(WaitForChange(Frame, 2500)) << "reactivation does not resume";
    EXPECT_LT(GetTickCount() - start, 3000u);
}

// Disabled with the test above: it passes only if deactivation really arrives.
TEST_F(SaverScreen, DISABLED_ALongDelayLeavesAHoldAloneOnDeactivation) {
    Settings settings;
    settings.delay = "5000";
    ASSERT_TRUE(WriteSettings(settings));
    ASSERT_TRUE(StartSaver("/s", &run));
    ScreenShot first;
    ASSERT_TRUE(WaitForStill(500, 10000, &first));
    SendKey('P');
    Pump(300);
    HWND other = ShowPatternWindow(RECT{0, 0, 50, 50}, 0, WS_POPUP, nullptr, WS_EX_TOPMOST);
    windows.push_back(other);
    SetForegroundWindow(other);
    Pump(300);
    // A 5-second hold in place of the P hold would step again after 5 s.
    ScreenShot held = CaptureScreen();
    EXPECT_TRUE(StaysStill(held, 8000)) << "deactivation replaced the hold";
}

// Disabled: the preview child (another process) never shows on the screen here; the
// parent's own picture stays in the frame. Cross-process child drawing under Wine is the
// first suspect; enable once the preview is seen to paint.
TEST_F(SaverScreen, DISABLED_PreviewFillsItsParentAndIgnoresInput) {
    Settings settings;
    settings.delay = "30000";  // no step after the first paint within the test
    ASSERT_TRUE(WriteSettings(settings));
    // A parent away from the origin, painted with the pattern of its screen position.
    const RECT place = {200, 150, 520, 390};
    // Clipping its children, as the display settings' preview does, so that its own
    // repaints never cover the saver's.
    HWND parent = ShowPatternWindow(place, 0, WS_POPUP | WS_CLIPCHILDREN);
    windows.push_back(parent);
    ASSERT_TRUE(PumpUntil(10000, [&] { return CheckPattern(CaptureScreen(), place, 0).empty(); }));
    char arguments[40];
    snprintf(arguments, sizeof arguments, "/p %lu", (unsigned long)(UINT_PTR)parent);
    ASSERT_TRUE(StartSaver(arguments, &run, parent)) << "no preview child";

    // Client 320 x 240 at (200, 150): frame 256 x 240 at client x 32.
    const RECT frame = {232, 150, 488, 390};
    ScreenShot shot;
    ASSERT_TRUE(PumpUntil(10000, [&] {
        shot = CaptureScreen();
        return CheckFrameAgainstStream(shot, frame, 1, fixture.stream).empty();
    })) << CheckFrameAgainstStream(shot, frame, 1, fixture.stream);
    EXPECT_EQ("", CheckPattern(shot, RECT{200, 150, 232, 390}, 0)) << "left band";
    EXPECT_EQ("", CheckPattern(shot, RECT{488, 150, 520, 390}, 0)) << "right band";
    // Only the first strip: white above it.
    EXPECT_EQ(0xFFFFFFu, shot.At(300, 388));
    EXPECT_NE(0xFFFFFFu, shot.At(300, 389) & shot.At(301, 389) & shot.At(302, 389));

    SendKey('X');
    SendMouseMove(60, 40);
    SendClick();
    EXPECT_FALSE(WaitForExit(&run, 1500)) << "the preview closed on input";
    EXPECT_TRUE(IsWindow(run.window));

    DestroyWindow(parent);
    windows.clear();
    EXPECT_TRUE(WaitForExit(&run, 10000)) << "the preview outlives its parent";
}

}  // namespace
