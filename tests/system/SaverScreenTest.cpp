// The full-screen saver and the preview on a 1024 x 768 true-colour screen, driven by real
// input. kFrame for the default 80 % x 100 %: {102, 0, 921, 768}.
#include "tests/system/SystemRig.h"

#include "platform/testing/TestDrive.h"

#include <gtest/gtest.h>

namespace {

const RECT kFrame = {102, 0, 921, 768};
const RECT kLeftBand = {0, 0, 102, 768};
const RECT kRightBand = {921, 0, 1024, 768};
const RECT kWholeScreen = {0, 0, 1024, 768};

class SaverScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeFixture(&fixture));
        before = DriveFingerprint(fixture);
        CreateDirectoryA("c:\\temp", nullptr);
        DeleteFileA(kCapturePath);
    }
    void TearDown() override {
        EndSaver(&run);
        for (HWND w : windows) DestroyWindow(w);
        Pump(100);
        EXPECT_EQ(before, DriveFingerprint(fixture)) << "the shown drive was changed";
    }
    // The desktop the saver should freeze: the pattern over the whole screen.
    HWND ShowDesktop() {
        HWND w = ShowPatternWindow(kWholeScreen, 0, WS_POPUP);
        windows.push_back(w);
        EXPECT_TRUE(PumpUntil(10000, [] { return CheckPattern(CaptureScreen(), kWholeScreen, 0).empty(); }))
            << "the test's own picture did not reach the screen";
        return w;
    }
    void StartStepping(const TestSettings& settings) {
        ASSERT_TRUE(WriteSettings(settings));
        ASSERT_TRUE(StartSaver("/s", &run)) << "no saver window";
        ASSERT_TRUE(WaitForChange(kFrame, 10000)) << "the frame does not move";
    }
    // Waits until the rectangle shows something other than it does now.
    bool WaitForChange(const RECT& r, DWORD milliseconds) {
        ScreenShot first = CaptureScreen();
        return PumpUntil(milliseconds, [&] { return !SameInside(first, CaptureScreen(), r); });
    }
    bool StaysStill(const ScreenShot& still, DWORD milliseconds) {
        return !PumpUntil(milliseconds, [&] { return CaptureScreen().pixels != still.pixels; });
    }
    bool FrameStaysStill(const ScreenShot& still, DWORD milliseconds) {
        return !PumpUntil(milliseconds, [&] { return !SameInside(still, CaptureScreen(), kFrame); });
    }

    Fixture fixture;
    std::string before;
    SaverRun run;
    std::vector<HWND> windows;
};

TEST_F(SaverScreen, ShowsTheDriveInAFrozenDesktopHoldsCapturesAndResumes) {
    HWND desktop = ShowDesktop();
    StartStepping(TestSettings{});  // Delay 5, Rows 1, 80 % x 100 %

    // What lies under the saver changes now; the bands must keep the desktop of the start
    // even when the saver repaints all of its window.
    SetPatternVariant(desktop, 1);
    InvalidateRect(run.window, nullptr, FALSE);
    Pump(300);

    SendKey('P');
    ScreenShot held;
    ASSERT_TRUE(WaitForStill(500, 10000, &held)) << "P does not hold the picture";
    EXPECT_EQ("", CheckFrameAgainstStream(held, kFrame, 1, fixture.stream));
    EXPECT_EQ("", CheckPattern(held, kLeftBand, 0)) << "left band";
    EXPECT_EQ("", CheckPattern(held, kRightBand, 0)) << "right band";
    EXPECT_TRUE(StaysStill(held, 1500)) << "the hold ended early";

    // C during the hold: the file holds exactly the frame on the screen.
    SendKey('C');
    const int stride = 2460;  // 819 pixels of 3 bytes, padded to a multiple of 4
    const size_t fileSize = 54 + (size_t)stride * 768;
    std::string file;
    ASSERT_TRUE(WaitForCapture(819, 768, &file, 10000))
        << "no capture file of " << fileSize << " bytes, have " << file.size();
    auto u32 = [&](size_t at) {
        return (uint32_t)(unsigned char)file[at] | (uint32_t)(unsigned char)file[at + 1] << 8 |
               (uint32_t)(unsigned char)file[at + 2] << 16 | (uint32_t)(unsigned char)file[at + 3] << 24;
    };
    EXPECT_EQ("BM", file.substr(0, 2));
    EXPECT_EQ(fileSize, u32(2));
    EXPECT_EQ(54u, u32(10));
    EXPECT_EQ(819u, u32(18));
    EXPECT_EQ(768u, u32(22));
    EXPECT_EQ("", CheckCaptureAgainstScreen(file, held, kFrame));
    EXPECT_TRUE(StaysStill(held, 500)) << "C ended the hold";

    // P again during the hold keeps holding; R then resumes at once.
    SendKey('P');
    EXPECT_TRUE(StaysStill(held, 1000)) << "a second P let the picture move";
    SendKey('R');
    EXPECT_TRUE(WaitForChange(kFrame, 3000)) << "R does not resume";
    EXPECT_TRUE(SameInside(held, CaptureScreen(), kLeftBand) &&
                SameInside(held, CaptureScreen(), kRightBand))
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
        const testing::ScopedTrace row(__FILE__, c.line, testing::Message() << c.what);
        StartStepping(TestSettings{});
        if (HasFatalFailure()) return;
        Pump(300);
        c.give();
        EXPECT_TRUE(WaitForExit(&run, 10000)) << "the saver is still running";
        EndSaver(&run);
        EXPECT_FALSE(TestPathExists(kCapturePath)) << "a capture was written while stepping";
    }
}

// A small topmost window of the test's own in the left band: shown, it takes the
// activation from the saver (WA_INACTIVE reaches the saver as the window appears);
// SetForegroundWindow then moves the activation back and forth between the processes.
HWND ShowOtherWindow(std::vector<HWND>* windows, HWND saver) {
    HWND other = ShowPatternWindow(RECT{0, 0, 50, 50}, 0, WS_POPUP, nullptr, WS_EX_TOPMOST);
    windows->push_back(other);
    EXPECT_TRUE(PumpUntil(3000, [&] { return GetForegroundWindow() == other; }))
        << "the test's window did not take the activation";
    EXPECT_NE(saver, GetForegroundWindow());
    return other;
}

bool MakeForeground(HWND window) {
    SetForegroundWindow(window);
    return PumpUntil(3000, [&] { return GetForegroundWindow() == window; });
}

TEST_F(SaverScreen, LosingActivationHoldsFiveSecondsWithAShortDelay) {
    TestSettings settings;
    settings.delay = "50";
    StartStepping(settings);
    DWORD start = GetTickCount();
    HWND other = ShowOtherWindow(&windows, run.window);
    ScreenShot held;
    ASSERT_TRUE(WaitForStill(300, 3000, &held)) << "deactivation does not hold";
    EXPECT_TRUE(StaysStill(held, 4500 - (GetTickCount() - start))) << "moved within 4.5 s";
    ASSERT_TRUE(WaitForChange(kFrame, 5000)) << "stepping does not resume after the hold";
    EXPECT_GE(GetTickCount() - start, 4500u) << "the hold was shorter than 5 s";
    EXPECT_EQ(other, GetForegroundWindow()) << "stepping resumed because the saver was reactivated";

    // Back to the saver, away again, and back within the hold: stepping resumes at once.
    ASSERT_TRUE(MakeForeground(run.window));
    ASSERT_TRUE(WaitForChange(kFrame, 2000)) << "the active saver does not step";
    ASSERT_TRUE(MakeForeground(other));
    ASSERT_TRUE(WaitForStill(300, 3000, &held)) << "a second deactivation does not hold";
    start = GetTickCount();
    ASSERT_TRUE(MakeForeground(run.window));
    EXPECT_TRUE(WaitForChange(kFrame, 1500)) << "reactivation does not resume";
    EXPECT_LT(GetTickCount() - start, 2000u);
}

TEST_F(SaverScreen, TheExpiryOfAHoldStepsAtOnce) {
    // Steps 2 s apart: a hold that ended without a step of its own would show its first
    // change at 7 s, one that steps at its expiry at 5 s.
    TestSettings settings;
    settings.delay = "2000";
    StartStepping(settings);
    ScreenShot before;
    ASSERT_TRUE(WaitForStill(300, 3000, &before));
    DWORD start = GetTickCount();
    ShowOtherWindow(&windows, run.window);
    ASSERT_TRUE(WaitForChange(kFrame, 9000)) << "no step after the hold";
    DWORD first = GetTickCount() - start;
    EXPECT_GE(first, 4500u) << "stepped during the hold";
    EXPECT_LT(first, 6500u) << "the hold's expiry did not step at once";
}

TEST_F(SaverScreen, PAgainRestartsTheThirtySecondHold) {
    StartStepping(TestSettings{});
    DWORD first = GetTickCount();
    SendKey('P');
    ScreenShot held;
    ASSERT_TRUE(WaitForStill(500, 10000, &held)) << "P does not hold the picture";
    DWORD elapsed = GetTickCount() - first;
    if (elapsed < 20000) Pump(20000 - elapsed);
    held = CaptureScreen();
    DWORD second = GetTickCount();
    SendKey('P');
    // The first hold would end 30 s after the first P, the restarted one 30 s after the
    // second; its expiry steps at once.
    EXPECT_TRUE(FrameStaysStill(held, 28000)) << "P during a hold did not restart it";
    ASSERT_TRUE(WaitForChange(kFrame, 8000)) << "the restarted hold did not end";
    DWORD ended = GetTickCount() - second;
    EXPECT_GE(ended, 29000u);
    EXPECT_LT(ended, 34000u);
}

TEST_F(SaverScreen, ALongDelayLeavesAHoldAloneOnActivationChanges) {
    TestSettings settings;
    settings.delay = "5000";
    ASSERT_TRUE(WriteSettings(settings));
    ASSERT_TRUE(StartSaver("/s", &run));
    ScreenShot first;
    ASSERT_TRUE(WaitForStill(500, 10000, &first));
    SendKey('P');
    Pump(300);
    // Away and back: with a shorter delay the return would end the P hold at once and
    // the loss would replace it by a 5-second hold; here both leave it alone. Only the
    // frame is compared: each activation also restacks the two topmost windows.
    HWND other = ShowOtherWindow(&windows, run.window);
    ScreenShot held = CaptureScreen();
    ASSERT_TRUE(MakeForeground(run.window));
    ASSERT_TRUE(MakeForeground(other));
    ASSERT_TRUE(MakeForeground(run.window));
    EXPECT_TRUE(FrameStaysStill(held, 11000)) << "an activation change ended the P hold";
}

// Under Wine 8 a child window of another process draws into no X drawable at all (its
// DC is set up with drawable 0), so nothing the preview paints ever reaches the screen,
// here or in any other program's child. The preview's picture is read back instead
// through its capture file: P and C posted to the child window.
ScreenShot ShotFromCapture(const std::string& file, int w, int h) {
    ScreenShot shot;
    shot.width = w;
    shot.height = h;
    shot.pixels.resize((size_t)w * h);
    const size_t stride = (size_t)((w * 3 + 3) & ~3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t at = 54 + (size_t)(h - 1 - y) * stride + 3 * x;  // rows bottom-up
            shot.pixels[(size_t)y * w + x] = (uint32_t)(unsigned char)file[at + 2] << 16 |
                                             (uint32_t)(unsigned char)file[at + 1] << 8 |
                                             (unsigned char)file[at];
        }
    return shot;
}

TEST_F(SaverScreen, PreviewFillsItsParentStepsAndIgnoresInput) {
    TestSettings settings;  // Delay 5, Rows 1: many steps in a preview of another process
    ASSERT_TRUE(WriteSettings(settings));
    // A parent away from the origin that keeps answering while the test waits.
    const RECT place = {200, 150, 520, 390};
    HWND parent = ShowPatternWindow(place, 0, WS_POPUP | WS_CLIPCHILDREN);
    windows.push_back(parent);
    char arguments[40];
    snprintf(arguments, sizeof arguments, "/p %lu", (unsigned long)(UINT_PTR)parent);
    ASSERT_TRUE(StartSaver(arguments, &run, parent)) << "no preview child";
    RECT placed;
    GetWindowRect(run.window, &placed);
    EXPECT_TRUE(EqualRect(&place, &placed)) << "the preview does not fill its parent";

    // It keeps stepping and answering: a scroll that waited on the parent's process
    // would stop it here.
    Pump(1500);
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutA(run.window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored))
        << "the preview stopped answering";

    // Client 320 x 240: frame 256 x 240, with at least 50 one-row steps after 1.5 s of
    // 5-ms ticks (at most 100 a second under Wine).
    PostMessageA(run.window, WM_KEYDOWN, 'P', 0);
    PostMessageA(run.window, WM_KEYDOWN, 'C', 0);
    const size_t fileSize = 54 + (size_t)768 * 240;
    std::string file;
    ASSERT_TRUE(PumpUntil(10000, [&] {
        return TestReadFile(kCapturePath, &file) && file.size() == fileSize;
    })) << "no capture of a 256 x 240 frame, have " << file.size() << " bytes";
    const RECT frame = {0, 0, 256, 240};
    ScreenShot bits = ShotFromCapture(file, 256, 240);
    EXPECT_EQ("", CheckFrameAgainstStream(bits, frame, 1, fixture.stream));
    EXPECT_NE(0xFFFFFFu, bits.At(10, 190) & bits.At(11, 190) & bits.At(12, 190))
        << "fewer than 50 steps in 1.5 s";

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
