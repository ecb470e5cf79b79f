// The program entry: one process runs one mode, picked by the command line.
#include "windows/host/CommandLine.h"
#include "windows/host/HostState.h"
#include "windows/host/ScreenSaverHost.h"
#include "windows/resources/ResourceIds.h"

namespace {

int RegisterSaverClass(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS | CS_DBLCLKS;
    windowClass.lpfnWndProc = HostWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_SAVER));
    windowClass.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    windowClass.lpszClassName = kSaverWindowClass;
    return RegisterClassA(&windowClass) != 0;
}

int RunMessageLoop() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}

int RunFullScreen(HINSTANCE instance) {
    HostState.fullScreen = 1;
    // The pointer's place at the start is where movement is measured from; when it
    // cannot be read the first WM_MOUSEMOVE gives it.
    if (GetCursorPos(&HostState.origin)) {
        HostState.originKnown = 1;
    }
    if (!RegisterSaverClass(instance)) {
        return -1;
    }
    // Over every monitor: the virtual screen's corner lies left of or above the primary
    // monitor's (negative coordinates) when another monitor does.
    HWND window = CreateWindowExA(WS_EX_TOPMOST, kSaverWindowClass, "Screen Saver", WS_POPUP | WS_VISIBLE,
                                  GetSystemMetrics(SM_XVIRTUALSCREEN),
                                  GetSystemMetrics(SM_YVIRTUALSCREEN),
                                  GetSystemMetrics(SM_CXVIRTUALSCREEN),
                                  GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr, nullptr, instance, nullptr);
    if (!window) {
        return -1;
    }
    ShowCursor(FALSE);
    return RunMessageLoop();
}

int RunPreview(HINSTANCE instance, DWORD parentNumber) {
    // Window handles are 32-bit values on every Windows; a 64-bit process widens one by
    // sign extension, as the system does.
    HWND parent = (HWND)(LONG_PTR)(LONG)parentNumber;
    if (!parent || !IsWindow(parent)) {
        return -1;
    }
    if (!RegisterSaverClass(instance)) {
        return -1;
    }
    RECT client;
    GetClientRect(parent, &client);
    HWND window = CreateWindowExA(0, kSaverWindowClass, "Preview", WS_CHILD | WS_VISIBLE, 0, 0,
                                  client.right - client.left, client.bottom - client.top,
                                  parent, nullptr, instance, nullptr);
    if (!window) {
        return -1;
    }
    return RunMessageLoop();
}

int RunConfiguration(HINSTANCE instance, HWND owner) {
    if (!RegisterDialogClasses(instance)) {
        return 0;
    }
    return (int)DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_CONFIGURE), owner,
                                ScreenSaverConfigureDialog, 0);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    hMainInstance = instance;
    // Failures are result codes, never the system's boxes: a removable drive taken out
    // while the saver reads it, or a drive without a medium in the dialog's check, must
    // not put a "no disk" box over the saver.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    SaverCommand command = ParseSaverCommandLine(commandLine);
    switch (command.mode) {
    case SaverModeConfigure:
        return RunConfiguration(instance, nullptr);
    case SaverModeConfigureOwned:
        return RunConfiguration(instance, GetForegroundWindow());
    case SaverModeFullScreen:
        return RunFullScreen(instance);
    case SaverModePreview:
        return RunPreview(instance, command.window);
    case SaverModePassword:
        // The NT family keeps screen saver passwords itself and never sends this
        // request; there is nothing to change.
        return 0;
    case SaverModeUnknown:
    default:
        return -1;
    }
}
