// Drives the real VELLOMAR.SCR in a process of its own, the way the system and a user do:
// starts it with its switches, waits for its windows, gives it real keyboard and mouse
// input (SendInput, which under Wine goes through the X server), ends it, and knows where
// the module and its settings file are. Shared by the system, dialog and host tests and
// the saver benchmark.
#pragma once

#include "platform/Platform.h"

#include <string>

// VELLOMAR.SCR in the folder of the running program.
std::string SaverModulePath();
// vellomar.ini where the profile functions keep a bare file name: the Windows directory.
std::string SettingsFilePath();
// The user's own vellomar.ini, read before that one: %APPDATA%\Vellomar\vellomar.ini.
std::string UserSettingsFilePath();

// The settings a test gives the saver; a null value leaves the key out, so that the
// saver's default applies.
struct TestSettings {
    const char* drive = "T";
    const char* delay = nullptr;
    const char* rows = nullptr;
    const char* width = nullptr;
    const char* height = nullptr;
};
// Replaces the settings file with the given keys.
bool WriteSettings(const TestSettings& settings);
// The settings file as bytes; false when there is none.
bool ReadSettingsFile(std::string* text);
bool WriteSettingsFile(const std::string& text);
void DeleteSettingsFile();

// One run of the module. `window` is the window a start waited for: the saver window, the
// preview child or the dialog.
struct SaverRun {
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;
};

// Starts the module with `arguments` ("/s", "/p 1234", "") and returns at once; false when
// no process could be made.
bool LaunchSaver(const std::string& arguments, SaverRun* run);
// Starts the saver and waits until its window is ready for input: the full-screen window
// once it is the foreground window, or (with `parent`) the visible preview child. Before
// that the window may still be being created, and input would be lost or undone. False
// when the window does not come in time or the process ends first.
bool StartSaver(const std::string& arguments, SaverRun* run, HWND parent = nullptr);
// True once the process has ended.
bool SaverEnded(const SaverRun& run);
// Waits, pumping this program's messages, until the process ends; true when it did.
bool WaitForExit(SaverRun* run, DWORD milliseconds);
// The exit code of an ended run; STILL_ACTIVE while it runs.
DWORD ExitCode(const SaverRun& run);
// Ends the process if it still runs and closes the handles; the run can be used again.
void EndSaver(SaverRun* run);

// A visible top-level window of the run's process with exactly this caption, or null.
HWND FindProcessWindow(const SaverRun& run, const char* caption);
HWND WaitForProcessWindow(const SaverRun& run, const char* caption, DWORD milliseconds);

// Runs this program's message loop for a while, so that its own windows (a preview's
// parent, a dialog's owner) keep answering the messages sent across.
void Pump(DWORD milliseconds);
// Pumps until the condition holds or the time is up; the condition's last value.
template <class Condition>
bool PumpUntil(DWORD milliseconds, Condition condition) {
    DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        if (GetTickCount() - start > milliseconds) return false;
        Pump(10);
    }
}

// Real input, to whatever window the system gives it (the foreground window).
void SendKey(WORD virtualKey);
void SendKeyWith(WORD modifier, WORD virtualKey);
void TypeText(const char* text);
// A press and release of mouse buttons where the pointer is (default: the left one);
// `buttons` says which X buttons (XBUTTON1, XBUTTON2) for MOUSEEVENTF_XDOWN and XUP.
void SendClick(DWORD down = MOUSEEVENTF_LEFTDOWN, DWORD up = MOUSEEVENTF_LEFTUP, DWORD buttons = 0);
// A turn of the wheel (MOUSEEVENTF_WHEEL, or MOUSEEVENTF_HWHEEL for the tilt wheel) by
// `delta`: WHEEL_DELTA is one notch away from the user (or to the right), its negative
// one towards the user (or to the left).
void SendWheel(DWORD wheel, int delta);
// A pointer movement by dx, dy pixels from where it is.
void SendMouseMove(int dx, int dy);
// The pointer to screen pixel (x, y) on the primary monitor; returns once the system
// reports it there (or after a second).
void MovePointerTo(int x, int y);
// A left click at screen pixel (x, y).
void ClickAt(int x, int y);
