// Helpers for the imaging tests under Wine: 32-bit memory canvases to paint into and read
// back, a topmost popup that shows a test picture on the X screen, and a message pump
// that waits for a condition rather than a fixed time.
#pragma once

#include "platform/Platform.h"

#include <functional>
#include <vector>

// A top-down 32-bit DIB section selected into a memory DC. Pixels read as 0x00RRGGBB.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
    DWORD* pixels;
    int width;
    int height;
};

bool CanvasCreate(Canvas* canvas, int width, int height, DWORD fill);
void CanvasDestroy(Canvas* canvas);
inline DWORD CanvasPixel(const Canvas& canvas, int x, int y) {
    GdiFlush();
    return canvas.pixels[(size_t)y * canvas.width + x] & 0xFFFFFF;
}

// Screen pixels of `rect`, row by row from the top, as 0x00RRGGBB.
std::vector<DWORD> ReadScreen(const RECT& rect);

// Pumps the thread's messages until `done` is true or `timeoutMs` has passed.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

// A topmost popup at `screenRect` whose WM_PAINT calls `paint` with the paint DC and the
// PAINTSTRUCT. The window is shown and its first paint done before this returns.
typedef std::function<void(HWND, HDC, const PAINTSTRUCT&)> PaintHandler;
HWND ShowTestWindow(const RECT& screenRect, PaintHandler paint);
void CloseTestWindow(HWND window);
