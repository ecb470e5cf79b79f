/*
 * Creates the GDI surfaces and windows that tests draw on, and copies screen pixels back through a
 * temporary canvas. The test windows share one paint handler: ShowTestWindow stores it, WM_PAINT
 * calls it and CloseTestWindow clears it, so a second window opened meanwhile would take over the
 * first one's painting. Painting and closing rely on messages being dispatched on the calling
 * thread, which PumpUntil does.
 */
#include "tests/imaging/ImagingRig.h"

#include <string.h>

bool CanvasCreate(Canvas* canvas, int width, int height, DWORD fill) {
    // Zeroed first, so that a canvas whose creation failed can still be passed to CanvasDestroy.
    memset(canvas, 0, sizeof *canvas);
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 is the top row
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    canvas->bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!canvas->bitmap) return false;
    canvas->dc = CreateCompatibleDC(nullptr);
    canvas->old = SelectObject(canvas->dc, canvas->bitmap);
    canvas->pixels = (DWORD*)bits;
    canvas->width = width;
    canvas->height = height;
    for (int i = 0; i < width * height; i++) canvas->pixels[i] = fill;
    return true;
}

void CanvasDestroy(Canvas* canvas) {
    if (canvas->dc) {
        // The bitmap must leave the DC before it is deleted: GDI does not delete a bitmap that is
        // still selected.
        SelectObject(canvas->dc, canvas->old);
        DeleteDC(canvas->dc);
    }
    if (canvas->bitmap) DeleteObject(canvas->bitmap);
    memset(canvas, 0, sizeof *canvas);
}

std::vector<DWORD> ReadScreen(const RECT& rect) {
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    Canvas canvas;
    std::vector<DWORD> out;
    if (!CanvasCreate(&canvas, width, height, 0)) return out;
    HDC screen = GetDC(nullptr);
    BitBlt(canvas.dc, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    // GDI may batch drawing calls, so the copy must be finished before the bits are read directly.
    GdiFlush();
    out.resize((size_t)width * height);
    for (size_t i = 0; i < out.size(); i++) out[i] = canvas.pixels[i] & 0xFFFFFF;
    CanvasDestroy(&canvas);
    return out;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done()) return true;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms. The condition is tested first, so even a zero timeout tries it once.
        if (GetTickCount() - start > timeoutMs) return false;
        // Returning to the wait is what lets Wine push the window's drawing out to X.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

namespace {

PaintHandler& Handler() {
    static PaintHandler handler;
    return handler;
}

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return 1;  // the paint handler covers the whole client area
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint runs even without a handler, because it validates the window; otherwise
        // WM_PAINT would keep coming and the pump's inner loop would not end.
        HDC dc = BeginPaint(window, &ps);
        if (Handler()) Handler()(window, dc, ps);
        EndPaint(window, &ps);
        return 0;
    }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

const char kClassName[] = "VellomarImagingTestWindow";

}  // namespace

HWND ShowTestWindow(const RECT& screenRect, PaintHandler paint) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = TestWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClassName;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        registered = RegisterClassA(&wc) != 0;
    }
    // Set before the window exists, since its first paint can come before this function returns.
    Handler() = paint;
    HWND window = CreateWindowExA(WS_EX_TOPMOST, kClassName, "imaging test", WS_POPUP | WS_VISIBLE,
                                  screenRect.left, screenRect.top,
                                  screenRect.right - screenRect.left,
                                  screenRect.bottom - screenRect.top, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window) UpdateWindow(window);
    return window;
}

void CloseTestWindow(HWND window) {
    if (window) DestroyWindow(window);
    // The condition is never true, so this pumps for just over 20 ms, and the handler stays in
    // place until then.
    PumpUntil([] { return false; }, 20);
    Handler() = PaintHandler();
}
