#include "imaging/ScreenBand.h"

#include <string.h>

HDC CaptureScreenBand(ScreenBand* band, const RECT* rect) {
    if (!band) {
        return NULL;
    }
    // A display context, unlike a window's, sees the whole screen: pixel (x, y) is the
    // screen pixel (x, y), whatever windows lie there.
    HDC display = CreateDCA("DISPLAY", NULL, NULL, NULL);
    RECT screen;
    SetRect(&screen, 0, 0, GetDeviceCaps(display, HORZRES), GetDeviceCaps(display, VERTRES));
    RECT area = screen;
    if (rect) {
        IntersectRect(&area, &screen, rect);
    }
    if (IsRectEmpty(&area)) {
        DeleteDC(display);
        memset(band, 0, sizeof *band);
        return NULL;
    }
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    band->rect = area;
    band->memDC = CreateCompatibleDC(display);
    HBITMAP snapshot = CreateCompatibleBitmap(display, width, height);
    band->oldBitmap = SelectObject(band->memDC, snapshot);
    BitBlt(band->memDC, 0, 0, width, height, display, area.left, area.top, SRCCOPY);
    DeleteDC(display);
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
