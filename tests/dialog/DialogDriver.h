// Drives the configuration dialog of a real VELLOMAR.SCR in another process: waits for
// it, and reads its controls across the process boundary. Starting the module, input and
// the settings file: tests/support/SaverDriver.h.
#pragma once

#include "platform/Platform.h"
#include "tests/support/SaverDriver.h"

#include <gtest/gtest.h>

#include <string>

// Starts the module with the given arguments ("/c", "") and waits for "Vellomar setup"
// (in run->window) to take the focus.
bool StartConfiguration(const char* arguments, SaverRun* run);

// The texts of the static controls of a message box, joined by newlines.
std::string MessageBoxText(HWND box);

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
