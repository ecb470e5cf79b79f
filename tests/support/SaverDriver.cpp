/*
 * Runs the screen saver module that lies beside the test program as a process of its own, and lets
 * tests prepare its settings, send it input and watch its windows and exit code. A SaverRun
 * carries the process handles and the window from LaunchSaver or StartSaver to EndSaver, which
 * closes the handles and empties it. Keys and mouse events go through SendInput to whatever has
 * the focus or lies under the pointer, not to a chosen window, so StartSaver should have succeeded
 * before full-screen input is sent.
 */
#include "tests/support/SaverDriver.h"

#include "windows/host/ScreenSaverHost.h"
#include "windows/resources/ResourceIds.h"
#include "core/SaverSettings.h"

#include <stdio.h>
#include <string.h>

#include <vector>

namespace {

// A text of the program's string table, as the module carries it.
const char* TableString(int id) {
    // The included table expands to one case per string through the macro; an id it does not hold
    // gets the empty string below.
    switch (id) {
#define VELLOMAR_STRING(id, text) \
    case id:                      \
        return text;
#include "core/StringTable.inc"
#undef VELLOMAR_STRING
    }
    return "";
}

std::string FolderOfThisProgram() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A path cut short is reported with the full buffer size as its length, so MAX_PATH is a
    // failure just as 0 is.
    if (length == 0 || length >= MAX_PATH) return std::string();
    std::string self(path, length);
    return self.substr(0, self.find_last_of('\\'));
}

void SendOne(INPUT input) {
    SendInput(1, &input, sizeof input);
}

void KeyEvent(WORD key, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    // The virtual key decides which key is meant; the scan code goes along for a receiver that
    // looks at it in the key message.
    input.ki.wScan = (WORD)MapVirtualKeyA(key, 0);
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendOne(input);
}

void MouseEvent(DWORD flags, LONG x, LONG y, DWORD data = 0) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    SendOne(input);
}

// Absolute mouse coordinates run from 0 to 65535 across the primary monitor and map back
// to pixel (coordinate * size / 65536); rounding up lands inside the pixel asked for.
POINT AbsoluteMouse(int x, int y) {
    // With a width of 1920, pixel 100 becomes 3414, which maps back to 100. Rounding down would
    // give 3413, which maps back to 99.
    long long width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    return POINT{(LONG)((x * 65536ll + width - 1) / width), (LONG)((y * 65536ll + height - 1) / height)};
}

// Passed through EnumWindows as its LPARAM: the first two fields are the request, the last is the
// answer.
struct WindowSearch {
    DWORD processId;
    const char* caption;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
    WindowSearch* search = (WindowSearch*)data;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char caption[256];
    if (owner == search->processId && GetWindowTextA(window, caption, sizeof caption) >= 0 &&
        strcmp(caption, search->caption) == 0 && IsWindowVisible(window)) {
        // Returning FALSE ends the enumeration, so the first match is kept. Without a match, found
        // stays null.
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::string SaverModulePath() {
    return FolderOfThisProgram() + "\\VELLOMAR.SCR";
}

std::string SettingsFilePath() {
    char windows[MAX_PATH];
    UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    return std::string(windows) + "\\" + TableString(IDS_INI_FILE);
}

std::string UserSettingsFilePath() {
    char folder[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("APPDATA", folder, MAX_PATH);
    // An unset variable gives 0 and a value too long gives the size it would need; both end in an
    // empty path.
    if (length == 0 || length >= MAX_PATH) return std::string();
    return std::string(folder, length) + "\\Vellomar\\" + TableString(IDS_INI_FILE);
}

bool WriteSettings(const TestSettings& s) {
    std::string path = SettingsFilePath();
    DeleteFileA(path.c_str());
    // Keys and values pair up by index. A null value writes no key, and as the old file is deleted
    // first, no earlier value stands in for it.
    const char* keys[] = {kDriveKey, kDelaySetting.key, kRowsSetting.key, kWidthSetting.key,
                          kHeightSetting.key};
    const char* values[] = {s.drive, s.delay, s.rows, s.width, s.height};
    for (int i = 0; i < 5; ++i)
        if (values[i] && !WritePrivateProfileStringA(TableString(IDS_SECTION), keys[i], values[i], path.c_str()))
            return false;
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());  // flush the cache
    return true;
}

bool ReadSettingsFile(std::string* text) {
    text->clear();
    FILE* file = fopen(SettingsFilePath().c_str(), "rb");
    if (!file) return false;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) text->append(buffer, got);
    fclose(file);
    return true;
}

bool WriteSettingsFile(const std::string& text) {
    FILE* file = fopen(SettingsFilePath().c_str(), "wb");
    if (!file) return false;
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts because buffered bytes may reach the disk only then.
    return fclose(file) == 0 && written;
}

void DeleteSettingsFile() {
    DeleteFileA(SettingsFilePath().c_str());
}

bool LaunchSaver(const std::string& arguments, SaverRun* run) {
    // Ends a process still held by run, so its handles are not lost when new ones are stored. The
    // run must therefore be initialized before the first launch.
    EndSaver(run);
    std::string module = SaverModulePath();
    std::string line = "\"" + module + "\"";
    if (!arguments.empty()) line += " " + arguments;
    // CreateProcessA takes a writable command line, hence the terminated copy.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    return CreateProcessA(module.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &run->process) != 0;
}

bool StartSaver(const std::string& arguments, SaverRun* run, HWND parent) {
    if (!LaunchSaver(arguments, run)) return false;
    // FindWindow sees the window while it is still being created, before its WM_SIZE and
    // its activation. The full-screen window is ready once it is the foreground window;
    // anything done before that (a window of the test's own taking the activation, a key)
    // would be undone or lost when the saver's window is shown.
    return PumpUntil(20000, [&] {
        // A saver that has already ended stops the wait at once instead of using up the 20
        // seconds; the check after the wait turns that into false.
        if (SaverEnded(*run)) return true;
        run->window = parent ? FindWindowExA(parent, nullptr, kSaverWindowClass, nullptr)
                             : FindWindowA(kSaverWindowClass, nullptr);
        return run->window != nullptr && IsWindowVisible(run->window) &&
               (parent || GetForegroundWindow() == run->window);
    }) && !SaverEnded(*run);
}

bool SaverEnded(const SaverRun& run) {
    // A run without a process counts as ended. The zero timeout only asks for the state and does
    // not block.
    return !run.process.hProcess || WaitForSingleObject(run.process.hProcess, 0) == WAIT_OBJECT_0;
}

bool WaitForExit(SaverRun* run, DWORD milliseconds) {
    return PumpUntil(milliseconds, [&] { return SaverEnded(*run); });
}

DWORD ExitCode(const SaverRun& run) {
    // Also the answer while the process still runs or when none was started, so the code means
    // something only once SaverEnded is true.
    DWORD code = STILL_ACTIVE;
    if (run.process.hProcess) GetExitCodeProcess(run.process.hProcess, &code);
    return code;
}

void EndSaver(SaverRun* run) {
    if (run->process.hProcess) {
        if (!SaverEnded(*run)) {
            TerminateProcess(run->process.hProcess, 99);
            // Termination is only requested by the call above; the wait gives the process up to
            // five seconds to be gone before its handles are closed.
            WaitForSingleObject(run->process.hProcess, 5000);
        }
        CloseHandle(run->process.hProcess);
        CloseHandle(run->process.hThread);
    }
    *run = SaverRun();
}

HWND FindProcessWindow(const SaverRun& run, const char* caption) {
    WindowSearch search = {run.process.dwProcessId, caption, nullptr};
    EnumWindows(MatchWindow, (LPARAM)&search);
    return search.found;
}

HWND WaitForProcessWindow(const SaverRun& run, const char* caption, DWORD milliseconds) {
    HWND found = nullptr;
    // The assignment is intended: found keeps the latest lookup, which is null if the time runs
    // out.
    PumpUntil(milliseconds, [&] { return (found = FindProcessWindow(run, caption)) != nullptr; });
    return found;
}

void Pump(DWORD milliseconds) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
        // gives 32.
        DWORD spent = GetTickCount() - start;
        if (spent >= milliseconds) return;
        // Sleeps until a message arrives or the remaining time is over. The queue is emptied
        // first, because messages already seen there would not end the wait.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - spent, QS_ALLINPUT);
    }
}

void SendKey(WORD virtualKey) {
    KeyEvent(virtualKey, false);
    KeyEvent(virtualKey, true);
}

void SendKeyWith(WORD modifier, WORD virtualKey) {
    KeyEvent(modifier, false);
    SendKey(virtualKey);
    KeyEvent(modifier, true);
}

void TypeText(const char* text) {
    for (const char* c = text; *c; ++c) {
        // The low byte is the key and bit 0 of the high byte means Shift: on a US layout 'A' gives
        // 0x0141, so key 0x41 is sent with Shift held.
        SHORT scan = VkKeyScanA(*c);
        WORD key = LOBYTE(scan);
        if (HIBYTE(scan) & 1) {
            SendKeyWith(VK_SHIFT, key);
        } else {
            SendKey(key);
        }
    }
}

void SendClick(DWORD down, DWORD up, DWORD buttons) {
    // Without a move flag the zero coordinates are ignored and the click falls where the pointer
    // is.
    MouseEvent(down, 0, 0, buttons);
    MouseEvent(up, 0, 0, buttons);
}

void SendWheel(DWORD wheel, int delta) {
    // The field is unsigned, so a delta of -120 travels as 0xFFFFFF88 and is read back as signed.
    MouseEvent(wheel, 0, 0, (DWORD)delta);
}

void SendMouseMove(int dx, int dy) {
    // Relative moves pass through the system's pointer speed and acceleration, so the pointer need
    // not travel exactly dx and dy pixels.
    MouseEvent(MOUSEEVENTF_MOVE, dx, dy);
}

void MovePointerTo(int x, int y) {
    POINT at = AbsoluteMouse(x, y);
    MouseEvent(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, at.x, at.y);
    // The X server reports the move back to Wine some time later; a press before that
    // could let a stale position come between the move and the press.
    PumpUntil(1000, [&] {
        POINT cursor;
        return GetCursorPos(&cursor) && cursor.x == x && cursor.y == y;
    });
}

void ClickAt(int x, int y) {
    MovePointerTo(x, y);
    // Each button event carries the position too, so it lands where it is meant to.
    POINT at = AbsoluteMouse(x, y);
    const DWORD absolute = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // Press and release name the same point, so the pair makes a click and not a drag.
    MouseEvent(absolute | MOUSEEVENTF_LEFTDOWN, at.x, at.y);
    MouseEvent(absolute | MOUSEEVENTF_LEFTUP, at.x, at.y);
}
