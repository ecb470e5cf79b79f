// The screen side of the system tests: a known picture on the desktop, the screen read
// back, a fixture drive and the stream the saver should make of it. Starting the saver
// and giving it input: tests/support/SaverDriver.h.
#pragma once

#include "platform/Platform.h"
#include "tests/support/SaverDriver.h"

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
// Waits until the screen stays the same for `quiet` ms; that picture in `still`.
bool WaitForStill(DWORD quiet, DWORD milliseconds, ScreenShot* still);

// The picture that the test puts on the screen before the saver starts: every pixel a
// colour of its own; variant 1 is a different picture for checking that bands stay frozen.
uint32_t PatternAt(int x, int y, int variant);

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
// Where C during a hold writes the frame.
inline constexpr char kCapturePath[] = "c:\\temp\\vellomar.bmp";
// Waits until the capture file holds a whole frame of w x h pixels; false when it does not
// in time. `file` gets its bytes.
bool WaitForCapture(int w, int h, std::string* file, DWORD milliseconds);
// Empty when the capture file's pixels are exactly what `shot` shows in `frame`.
std::string CheckCaptureAgainstScreen(const std::string& file, const ScreenShot& shot, const RECT& frame);

// Empty when every pixel of the rectangle shows PatternAt(x, y, variant).
std::string CheckPattern(const ScreenShot& shot, const RECT& r, int variant);

// A window of the test's own: full screen with the pattern, or any rectangle.
HWND ShowPatternWindow(const RECT& r, int variant, DWORD style, HWND parent = nullptr,
                       DWORD exStyle = 0);
void SetPatternVariant(HWND window, int variant);
