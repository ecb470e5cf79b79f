// Drives the configuration dialog of a real VELLOMAR.SCR in another process: starts it,
// waits for its windows, sends keyboard and mouse input, and reads controls and the
// settings file back.
#pragma once

#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// VELLOMAR.SCR in the folder of the running test program.
std::string SaverModulePath();

// The settings file as the profile functions place a bare name: in the Windows directory.
std::string SettingsFilePath();
bool ReadSettingsFile(std::string* text);
bool WriteSettingsFile(const std::string& text);
void DeleteSettingsFile();

// Polls `condition` every few milliseconds until it holds or `timeoutMs` has passed.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000);

struct SaverRun {
    PROCESS_INFORMATION process;
    HWND dialog;
};

// Starts the module with the given arguments ("/c", "") and waits for "Vellomar setup".
bool StartConfiguration(const char* arguments, SaverRun* run);
// Waits for the process to end; its exit code, or -1000 when it did not end in time.
long WaitForExit(SaverRun* run, DWORD timeoutMs = 10000);
// Ends a run that a failed test left open.
void EndRun(SaverRun* run);

// A top-level window of the run's process with this exact caption, or null.
HWND FindProcessWindow(const SaverRun& run, const char* caption);
HWND WaitForProcessWindow(const SaverRun& run, const char* caption, DWORD timeoutMs = 5000);
// The texts of the static controls of a message box, joined by newlines.
std::string MessageBoxText(HWND box);

// Input, sent to whatever window the system gives it to (the foreground window).
void PressKey(WORD key);
void PressKeyWith(WORD modifier, WORD key);
void TypeText(const char* text);
void ClickAt(int x, int y);
void ClickControl(HWND dialog, int id);

// Control state, read across the process boundary.
std::string ControlText(HWND dialog, int id);
bool ControlEnabled(HWND dialog, int id);
bool BoxChecked(HWND dialog, int id);
int SliderPosition(HWND dialog, int id);
// The control that has the keyboard focus in the dialog's thread, or null.
HWND FocusedControl(HWND dialog);

// Puts the focus on an edit field by clicking it, removes its text and types `text`;
// succeeds once the field shows exactly `text`.
::testing::AssertionResult ReplaceFieldText(HWND dialog, int id, const char* text);

// Saves the screen area of a window as a 24-bit bitmap file.
bool SaveWindowPicture(HWND window, const char* path);
