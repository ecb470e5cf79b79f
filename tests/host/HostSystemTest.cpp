// VELLOMAR.SCR as the system starts it: every mode of the command line, the saver
// window it makes, and what closes it. Input is real (SendInput), so under Wine it goes
// through the X server like a user's.
#include "windows/host/ScreenSaverHost.h"
#include "platform/Platform.h"
#include "tests/support/SaverDriver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string TextOf(HWND window) {
    char text[64] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// A window of the driver's own, to be the preview's parent or the dialog's owner.
HWND MakeDriverWindow(int x, int y, int width, int height) {
    static ATOM atom = 0;
    if (!atom) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
        windowClass.lpszClassName = "HostTestParent";
        atom = RegisterClassA(&windowClass);
    }
    HWND window = CreateWindowExA(0, "HostTestParent", "Host test",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width, height, nullptr,
                                  nullptr, GetModuleHandleA(nullptr), nullptr);
    if (window) {
        SetForegroundWindow(window);
        Pump(0);
    }
    return window;
}

TEST(HostSystem, ExitCodesOfModesThatMakeNoWindow) {
    const HWND none = (HWND)(UINT_PTR)123456;
    ASSERT_FALSE(IsWindow(none));
    struct Case {
        int line;
        const char* arguments;
        DWORD exitCode;
    };
    const Case cases[] = {
        {__LINE__, "/x", (DWORD)-1},
        {__LINE__, "  -Q 12", (DWORD)-1},
        {__LINE__, "/p 123456", (DWORD)-1},
        {__LINE__, "/l:123456", (DWORD)-1},
        {__LINE__, "/p", (DWORD)-1},
        {__LINE__, "/p 99999999999", (DWORD)-1},
        {__LINE__, "/a 99", 0},
        {__LINE__, "-A", 0},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, testing::Message() << c.arguments);
        SaverRun run;
        ASSERT_TRUE(LaunchSaver(c.arguments, &run));
        EXPECT_TRUE(WaitForExit(&run, 20000));
        EXPECT_EQ(c.exitCode, ExitCode(run));
        EndSaver(&run);
    }
}

// The configuration run: the dialog, owned by the foreground window for "c" and by no
// window without arguments; Escape is Cancel, which ends it with 0.
TEST(HostSystem, ConfigurationRunEndsWithTheDialogsValue) {
    HWND foreground = MakeDriverWindow(100, 100, 300, 200);
    ASSERT_TRUE(foreground != nullptr);
    struct Case {
        int line;
        const char* arguments;
        HWND owner;
    };
    const Case cases[] = {
        {__LINE__, "/c", foreground},
        {__LINE__, "-C:5678", foreground},
        {__LINE__, "", nullptr},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, testing::Message() << "\"" << c.arguments
                                        << "\"");
        SetForegroundWindow(foreground);
        SaverRun run;
        ASSERT_TRUE(LaunchSaver(c.arguments, &run));
        HWND dialog = WaitForProcessWindow(run, "Vellomar setup", 20000);
        ASSERT_TRUE(dialog != nullptr) << "no dialog; the saver ended with " << ExitCode(run);
        EXPECT_EQ(c.owner, GetWindow(dialog, GW_OWNER));
        PumpUntil(5000, [&] { return GetForegroundWindow() == dialog; });
        SendKey(VK_ESCAPE);
        EXPECT_TRUE(WaitForExit(&run, 10000));
        EXPECT_EQ(0u, ExitCode(run));
        EndSaver(&run);
    }
    DestroyWindow(foreground);
}

TEST(HostSystem, PreviewFillsItsParentAndIgnoresInput) {
    // A captioned window away from the origin: its client area starts neither at (0, 0)
    // nor at the window's own corner.
    HWND parent = MakeDriverWindow(180, 140, 360, 280);
    ASSERT_TRUE(parent != nullptr);
    SaverRun run;
    ASSERT_TRUE(StartSaver("/p " + std::to_string((UINT_PTR)parent), &run, parent))
        << "no preview window";
    HWND preview = run.window;

    EXPECT_EQ("Preview", TextOf(preview));
    EXPECT_EQ(kSaverWindowClass, ClassOf(preview));
    LONG style = GetWindowLongA(preview, GWL_STYLE);
    EXPECT_EQ((LONG)(WS_CHILD | WS_VISIBLE), style & (WS_CHILD | WS_VISIBLE | WS_POPUP));
    RECT client, placed;
    GetClientRect(parent, &client);
    MapWindowPoints(parent, nullptr, (POINT*)&client, 2);
    GetWindowRect(preview, &placed);
    EXPECT_EQ(client.left, placed.left);
    EXPECT_EQ(client.top, placed.top);
    EXPECT_EQ(client.right, placed.right);
    EXPECT_EQ(client.bottom, placed.bottom);

    int x = (placed.left + placed.right) / 2, y = (placed.top + placed.bottom) / 2;
    MovePointerTo(x, y);
    MovePointerTo(x + 60, y + 40);
    SendClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    SendClick(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    SendKey('Q');
    // Nothing to wait for when nothing is to happen: give the input time to arrive.
    EXPECT_FALSE(WaitForExit(&run, 800)) << "input closed the preview";
    EXPECT_TRUE(IsWindow(preview));

    // Destroying the parent waits for the child's thread; a preview that no longer
    // answers would hang it, so ask first.
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutA(preview, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored))
        << "the preview stopped answering messages";
    DestroyWindow(parent);
    EXPECT_TRUE(WaitForExit(&run, 10000));
    EXPECT_EQ(0u, ExitCode(run));
    EndSaver(&run);
}

TEST(HostSystem, FullScreenWindowCoversTheScreenOnTop) {
    SaverRun run;
    ASSERT_TRUE(StartSaver("/s", &run));
    HWND window = run.window;
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ((LONG)(WS_POPUP | WS_VISIBLE), style & (WS_POPUP | WS_VISIBLE | WS_CHILD | WS_CAPTION));
    EXPECT_EQ("Screen Saver", TextOf(window));
    // Every monitor: here one, so the virtual screen is the screen.
    RECT placed;
    GetWindowRect(window, &placed);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), placed.left);
    EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN), placed.top);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN), placed.right);
    EXPECT_EQ(GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN), placed.bottom);
    SendKey(VK_SPACE);
    EXPECT_TRUE(WaitForExit(&run, 10000));
    EXPECT_EQ(0u, ExitCode(run));
    EndSaver(&run);
}

// Every kind of user input closes the full-screen saver with exit code 0; the mouse move
// that the window system sends when the window appears, and a jitter of a pixel or two,
// do not.
TEST(HostSystem, FullScreenClosesOnUserInputOnly) {
    struct Case {
        int line;
        const char* what;
        void (*input)();
    };
    const Case cases[] = {
        {__LINE__, "key", [] { SendKey(VK_SPACE); }},
        {__LINE__, "system key", [] { SendKey(VK_MENU); }},
        {__LINE__, "left button", [] { SendClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); }},
        {__LINE__, "right button", [] { SendClick(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP); }},
        {__LINE__, "middle button", [] { SendClick(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP); }},
        {__LINE__, "back button", [] { SendClick(MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1); }},
        {__LINE__, "wheel away", [] { SendWheel(MOUSEEVENTF_WHEEL, WHEEL_DELTA); }},
        {__LINE__, "wheel towards", [] { SendWheel(MOUSEEVENTF_WHEEL, -WHEEL_DELTA); }},
        {__LINE__, "tilt wheel", [] { SendWheel(MOUSEEVENTF_HWHEEL, WHEEL_DELTA); }},
        {__LINE__, "move right", [] { MovePointerTo(540, 400); }},
        {__LINE__, "move up", [] { MovePointerTo(500, 380); }},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, testing::Message() << c.what);
        SetCursorPos(500, 400);
        SaverRun run;
        ASSERT_TRUE(StartSaver("/s", &run));
        // The unprompted first move comes a few milliseconds after the window appears,
        // then the jitter: neither may close it.
        MovePointerTo(502, 401);
        ASSERT_FALSE(WaitForExit(&run, 500)) << "closed before any real input";
        c.input();
        EXPECT_TRUE(WaitForExit(&run, 10000));
        EXPECT_EQ(0u, ExitCode(run));
        EndSaver(&run);
    }
}

}  // namespace
