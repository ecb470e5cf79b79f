// VELLOMAR.SCR as the system starts it: every mode of the command line, the saver
// window it makes, and what closes it. Input is real (SendInput), so under Wine it goes
// through the X server like a user's.
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const DWORD kStillRunning = STILL_ACTIVE;
const char kSaverClass[] = "WindowsScreenSaverClass";

std::string SaverPath() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, sizeof path);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1) + "VELLOMAR.SCR";
}

// Keeps this process's windows answering while it waits: a preview child or a dialog
// owned by one of them sends messages across.
void PumpMessages() {
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

template <typename Predicate>
bool WaitUntil(Predicate done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        PumpMessages();
        if (done()) {
            return true;
        }
        if (GetTickCount() - start > timeoutMs) {
            return false;
        }
        MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
    }
}

struct Saver {
    PROCESS_INFORMATION process = {};

    bool Start(const std::string& arguments) {
        std::string line = "\"" + SaverPath() + "\" " + arguments;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        return CreateProcessA(NULL, &line[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup,
                              &process) != 0;
    }
    bool Ended() const { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }
    // The exit code once the process has ended within the time, else STILL_ACTIVE.
    DWORD Finish(DWORD timeoutMs) {
        WaitUntil([&] { return Ended(); }, timeoutMs);
        DWORD code = kStillRunning;
        GetExitCodeProcess(process.hProcess, &code);
        return code;
    }
    ~Saver() {
        if (process.hProcess) {
            if (!Ended()) {
                TerminateProcess(process.hProcess, 99);
                WaitForSingleObject(process.hProcess, 5000);
            }
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
};

// Pointer positions for SendInput are absolute, in 0..65535 over the primary screen.
void MovePointerTo(int x, int y) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = (x * 65536 + GetSystemMetrics(SM_CXSCREEN) / 2) / GetSystemMetrics(SM_CXSCREEN);
    input.mi.dy = (y * 65536 + GetSystemMetrics(SM_CYSCREEN) / 2) / GetSystemMetrics(SM_CYSCREEN);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
}

void Click(DWORD down, DWORD up) {
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = down;
    inputs[1].mi.dwFlags = up;
    SendInput(2, inputs, sizeof inputs[0]);
}

void PressKey(WORD key) {
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = key;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof inputs[0]);
}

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
        windowClass.hInstance = GetModuleHandleA(NULL);
        windowClass.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
        windowClass.lpszClassName = "HostTestParent";
        atom = RegisterClassA(&windowClass);
    }
    HWND window = CreateWindowExA(0, "HostTestParent", "Host test",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, width, height, NULL,
                                  NULL, GetModuleHandleA(NULL), NULL);
    if (window) {
        SetForegroundWindow(window);
        PumpMessages();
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
        SCOPED_TRACE(testing::Message() << "case at line " << c.line << ": " << c.arguments);
        Saver saver;
        ASSERT_TRUE(saver.Start(c.arguments));
        EXPECT_EQ(c.exitCode, saver.Finish(20000));
    }
}

// The configuration run: the dialog, owned by the foreground window for "c" and by no
// window without arguments; Escape is Cancel, which ends it with 0.
TEST(HostSystem, ConfigurationRunEndsWithTheDialogsValue) {
    HWND foreground = MakeDriverWindow(100, 100, 300, 200);
    ASSERT_TRUE(foreground != NULL);
    struct Case {
        int line;
        const char* arguments;
        HWND owner;
    };
    const Case cases[] = {
        {__LINE__, "/c", foreground},
        {__LINE__, "-C:5678", foreground},
        {__LINE__, "", NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line << ": \"" << c.arguments
                                        << "\"");
        SetForegroundWindow(foreground);
        Saver saver;
        ASSERT_TRUE(saver.Start(c.arguments));
        HWND dialog = NULL;
        WaitUntil([&] { return saver.Ended() || (dialog = FindWindowA(NULL, "Vellomar setup")); },
                  20000);
        ASSERT_TRUE(dialog != NULL) << "no dialog; the saver ended with " << saver.Finish(0);
        EXPECT_EQ(c.owner, GetWindow(dialog, GW_OWNER));
        WaitUntil([&] { return GetForegroundWindow() == dialog; }, 5000);
        PressKey(VK_ESCAPE);
        EXPECT_EQ(0u, saver.Finish(10000));
    }
    DestroyWindow(foreground);
}

TEST(HostSystem, PreviewFillsItsParentAndIgnoresInput) {
    // A captioned window away from the origin: its client area starts neither at (0, 0)
    // nor at the window's own corner.
    HWND parent = MakeDriverWindow(180, 140, 360, 280);
    ASSERT_TRUE(parent != NULL);
    Saver saver;
    ASSERT_TRUE(saver.Start("/p " + std::to_string((UINT_PTR)parent)));
    HWND preview = NULL;
    WaitUntil([&] {
        preview = FindWindowExA(parent, NULL, kSaverClass, NULL);
        return saver.Ended() || (preview && IsWindowVisible(preview));
    }, 20000);
    ASSERT_TRUE(preview != NULL) << "the saver ended with no preview window";

    EXPECT_EQ("Preview", TextOf(preview));
    EXPECT_EQ(kSaverClass, ClassOf(preview));
    LONG style = GetWindowLongA(preview, GWL_STYLE);
    EXPECT_EQ((LONG)(WS_CHILD | WS_VISIBLE), style & (WS_CHILD | WS_VISIBLE | WS_POPUP));
    RECT client, placed;
    GetClientRect(parent, &client);
    MapWindowPoints(parent, NULL, (POINT*)&client, 2);
    GetWindowRect(preview, &placed);
    EXPECT_EQ(client.left, placed.left);
    EXPECT_EQ(client.top, placed.top);
    EXPECT_EQ(client.right, placed.right);
    EXPECT_EQ(client.bottom, placed.bottom);

    int x = (placed.left + placed.right) / 2, y = (placed.top + placed.bottom) / 2;
    MovePointerTo(x, y);
    MovePointerTo(x + 60, y + 40);
    Click(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    Click(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    PressKey('Q');
    // Nothing to wait for when nothing is to happen: give the input time to arrive.
    WaitUntil([&] { return saver.Ended(); }, 800);
    EXPECT_FALSE(saver.Ended()) << "input closed the preview";
    EXPECT_TRUE(IsWindow(preview));

    // Destroying the parent waits for the child's thread; a preview that no longer
    // answers would hang it, so ask first.
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutA(preview, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &ignored))
        << "the preview stopped answering messages";
    DestroyWindow(parent);
    EXPECT_EQ(0u, saver.Finish(10000));
}

// FindWindow sees the window while it is still being created; input goes to it once it
// is shown and active.
HWND WaitForFullScreen(Saver& saver) {
    HWND window = NULL;
    WaitUntil([&] {
        window = FindWindowA(kSaverClass, "Screen Saver");
        return saver.Ended() ||
               (window && IsWindowVisible(window) && GetForegroundWindow() == window);
    }, 20000);
    return saver.Ended() ? NULL : window;
}

TEST(HostSystem, FullScreenWindowCoversTheScreenOnTop) {
    Saver saver;
    ASSERT_TRUE(saver.Start("/s"));
    HWND window = WaitForFullScreen(saver);
    ASSERT_TRUE(window != NULL);
    EXPECT_TRUE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    LONG style = GetWindowLongA(window, GWL_STYLE);
    EXPECT_EQ((LONG)(WS_POPUP | WS_VISIBLE), style & (WS_POPUP | WS_VISIBLE | WS_CHILD | WS_CAPTION));
    RECT placed;
    GetWindowRect(window, &placed);
    EXPECT_EQ(0, placed.left);
    EXPECT_EQ(0, placed.top);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), placed.right);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), placed.bottom);
    PressKey(VK_SPACE);
    EXPECT_EQ(0u, saver.Finish(10000));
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
        {__LINE__, "key", [] { PressKey(VK_SPACE); }},
        {__LINE__, "system key", [] { PressKey(VK_MENU); }},
        {__LINE__, "left button", [] { Click(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); }},
        {__LINE__, "right button", [] { Click(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP); }},
        {__LINE__, "middle button", [] { Click(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP); }},
        {__LINE__, "move right", [] { MovePointerTo(540, 400); }},
        {__LINE__, "move up", [] { MovePointerTo(500, 380); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case at line " << c.line << ": " << c.what);
        SetCursorPos(500, 400);
        Saver saver;
        ASSERT_TRUE(saver.Start("/s"));
        ASSERT_TRUE(WaitForFullScreen(saver) != NULL);
        // The unprompted first move comes a few milliseconds after the window appears,
        // then the jitter: neither may close it.
        MovePointerTo(502, 401);
        WaitUntil([&] { return saver.Ended(); }, 500);
        ASSERT_FALSE(saver.Ended()) << "closed before any real input";
        c.input();
        EXPECT_EQ(0u, saver.Finish(10000));
    }
}

}  // namespace
