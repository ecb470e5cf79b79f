// Drives the real VELLOMAR.SCR as a user would: settings file, a fixture drive, a known
// picture on the screen, the saver started in its own process, the screen read back and
// real keyboard and mouse input.
#pragma once

#include "platform/Platform.h"

#include <stdint.h>
#include <string>
#include <vector>

// The virtual screen (every monitor) as 0x00RRGGBB values, top row first; At takes
// screen coordinates, negative left of or above the primary monitor.
struct ScreenShot {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[(size_t)(y - top) * width + (x - left)]; }
};

ScreenShot CaptureScreen();
// The virtual screen's rectangle in screen coordinates.
RECT VirtualScreen();
// True when the two shots agree inside the rectangle.
bool SameInside(const ScreenShot& a, const ScreenShot& b, const RECT& r);

// The picture that the test puts on the screen before the saver starts: every pixel a
// colour of its own; variant 1 is a different picture for checking that bands stay frozen.
uint32_t PatternAt(int x, int y, int variant);

struct Settings {
    const char* drive = "T";
    const char* delay = nullptr;  // nullptr: key left out, the saver's default applies
    const char* rows = nullptr;
    const char* width = nullptr;
    const char* height = nullptr;
};
// Replaces vellomar.ini in the Windows directory with the given keys.
bool WriteSettings(const Settings& settings);

// `size` bytes of a fixed pseudo-random sequence: files that tell each other apart.
std::string Bytes(size_t size, uint32_t seed);

// A small tree on T: and the endless byte stream that the saver should make of it.
struct Fixture {
    std::vector<std::string> files;  // every file, in the order of the walk
    std::string stream;              // one pass: the non-empty files back to back
};
bool MakeFixture(Fixture* fixture);
// How many of the fixture's non-empty files some process holds open: an open that shares
// nothing fails with a sharing violation while any other handle to the file exists.
int FilesHeldOpen(const Fixture& fixture);
// Content hash and modification time of every file, to prove that nothing was written.
std::string DriveFingerprint(const Fixture& fixture);

// Checks the frame on the screen against the stream model: the rows that have come in so
// far, a strip of `rows` rows per step with the rows inside a strip bottom-up, white above.
// Returns an empty string when it matches, else what differs.
std::string CheckFrameAgainstStream(const ScreenShot& shot, const RECT& frame, int rows,
                                    const std::string& stream);
// Empty when every pixel of the rectangle shows PatternAt(x, y, variant).
std::string CheckPattern(const ScreenShot& shot, const RECT& r, int variant);

// A window of the test's own: full screen with the pattern, or any rectangle.
HWND ShowPatternWindow(const RECT& r, int variant, DWORD style, HWND parent = nullptr,
                       DWORD exStyle = 0);
void SetPatternVariant(HWND window, int variant);

struct SaverRun {
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;
};
// Starts the saver with the arguments ("/s", "/p 1234") and waits for its window (a child
// of `parent` for a preview). False when it does not appear in time.
bool StartSaver(const std::string& arguments, SaverRun* run, HWND parent = nullptr);
// Waits for the saver process to end; true when it did within the time.
bool WaitForExit(SaverRun* run, DWORD milliseconds);
// Ends the process if it is still there and closes the handles.
void EndSaver(SaverRun* run);

// Runs the test's own message loop for a while, so its windows keep answering.
void Pump(DWORD milliseconds);
// Pumps until the condition holds or the time is up; returns the condition's last value.
template <class Condition>
bool PumpUntil(DWORD milliseconds, Condition condition) {
    DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        if (GetTickCount() - start > milliseconds) return false;
        Pump(50);
    }
}

void SendKey(WORD virtualKey);
void SendClick();
void SendMouseMove(int dx, int dy);
