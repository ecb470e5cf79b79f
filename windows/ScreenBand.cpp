#include "windows/ScreenBand.h"

#include <string.h>

HDC CaptureScreenBand(ScreenBand* band, const RECT* rect) {
    if (!band) {
        return nullptr;
    }
    // The screen's own context, whose coordinates are screen coordinates over every
    // monitor: pixel (x, y) is the screen pixel (x, y), whatever windows lie there, and
    // left of or above the primary monitor x and y are negative. (Under Wine 8 a context
    // made with CreateDC("DISPLAY") starts at the virtual screen's corner instead.)
    HDC display = GetDC(nullptr);
    RECT screen;
    SetRect(&screen, GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN));
    RECT area = screen;
    if (rect) {
        IntersectRect(&area, &screen, rect);
    }
    if (IsRectEmpty(&area)) {
        ReleaseDC(nullptr, display);
        memset(band, 0, sizeof *band);
        return nullptr;
    }
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    band->rect = area;
    band->memDC = CreateCompatibleDC(display);
    band->oldBitmap = nullptr;
    if (band->memDC) {
        HBITMAP snapshot = CreateCompatibleBitmap(display, width, height);
        band->oldBitmap = SelectObject(band->memDC, snapshot);
        BitBlt(band->memDC, 0, 0, width, height, display, area.left, area.top, SRCCOPY);
    }
    ReleaseDC(nullptr, display);
    return band->memDC;
}

void ReleaseScreenBand(ScreenBand* band) {
    if (!band || !band->memDC) {
        return;
    }
    // Selecting the original object back is what hands the snapshot bitmap out of the
    // memory context; a bitmap still selected into a context cannot be deleted.
    HGDIOBJ snapshot = SelectObject(band->memDC, band->oldBitmap);
    DeleteDC(band->memDC);
    DeleteObject(snapshot);
}

void PaintScreenBand(const ScreenBand* band, HDC target, const RECT* source, int x, int y) {
    if (!band || !band->memDC) {
        return;
    }
    RECT area;
    if (source) {
        area = *source;
    } else {
        SetRect(&area, 0, 0, band->rect.right - band->rect.left,
                band->rect.bottom - band->rect.top);
    }
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    if (width > 0 && height > 0) {
        BitBlt(target, x, y, width, height, band->memDC, area.left, area.top, SRCCOPY);
    }
}
