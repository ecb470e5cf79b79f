#include "windows/host/ScreenSaverHost.h"
#include "windows/BitmapPainter.h"
#include "core/FrameBits.h"
#include "core/FrameCapture.h"
#include "windows/ScreenBand.h"
#include "windows/ScrollStep.h"
#include "core/ColorDepthText.h"
#include "windows/SaverState.h"
#include "windows/SaverStep.h"
#include "windows/SetupSaver.h"
#include "core/DriveStream.h"

namespace {

const UINT kStepTimer = 1;
const UINT kHoldTimer = 2;
const UINT kPauseHoldMs = 30000;
const UINT kInactiveHoldMs = 5000;
// From this delay on, activation changes leave a running timer alone: a 5-second hold
// would not be noticed against steps this far apart.
const int kLongDelayMs = 5000;

const char kResetMessageName[] = "VellomarResetMsg";
const char kCaptureFilePath[] = "c:\\temp\\vellomar.bmp";

void StopRecordedTimer(HWND window) {
    // Stopping never clears the recorded id: the keys and the activation rule look at it.
    if (SaverState.timerId) KillTimer(window, SaverState.timerId);
}

void StartTimer(HWND window, UINT id, UINT period) {
    SaverState.timerId = (UINT)SetTimer(window, id, period, nullptr);
}

void PaintBand(const ScreenBand& band, HDC dc, const RECT& update, POINT origin) {
    RECT onClient = band.rect;
    OffsetRect(&onClient, -origin.x, -origin.y);
    RECT part;
    if (!dc || !IntersectRect(&part, &onClient, &update)) return;
    RECT source = part;
    OffsetRect(&source, -onClient.left, -onClient.top);
    PaintScreenBand(&band, dc, &source, part.left, part.top);
}

// The frame bits are a ring of rows (FrameBits.h): from the top the frame shows the
// memory rows below the base, then those from the base up, each piece one bottom-up DIB
// painted where it meets the update rectangle. The rows still white from the set-up are
// filled white instead: the same pixels, without a frame of bytes to send (which makes
// the first paint, the whole frame, cheap).
void PaintFrame(HDC dc, const RECT& update) {
    SaverStateRecord& s = SaverState;
    const RECT& frame = s.frameRect;
    int w = frame.right - frame.left;
    int h = frame.bottom - frame.top;
    RECT white = {frame.left, frame.top, frame.right, frame.top + s.whiteRows}, part;
    if (IntersectRect(&part, &white, &update)) {
        FillRect(dc, &part, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
    RECT bytes = {frame.left, frame.top + s.whiteRows, frame.right, frame.bottom}, area;
    if (!IntersectRect(&area, &bytes, &update)) return;
    struct Piece {
        int top;       // first screen row of the piece, from the frame's top
        int height;    // rows
        int firstRow;  // memory row of the piece's bottom row
    } pieces[2] = {{0, s.frameBase, 0}, {s.frameBase, h - s.frameBase, s.frameBase}};
    for (const Piece& piece : pieces) {
        RECT place = {frame.left, frame.top + piece.top, frame.right, frame.top + piece.top + piece.height};
        if (piece.height <= 0 || !IntersectRect(&part, &place, &area)) continue;
        int pw = part.right - part.left;
        int ph = part.bottom - part.top;
        PaintDIB(dc, 24, nullptr, 0, s.frameBits + (size_t)piece.firstRow * RowStride(w, 4), w,
                 piece.height, part.left, part.top, pw, ph, part.left - place.left,
                 part.top - place.top, pw, ph);
    }
}

void Paint(HWND window) {
    SaverStateRecord& s = SaverState;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!s.setUp) {
        // A paint before the size notification: set up from the queue, then repaint.
        EndPaint(window, &ps);
        PostMessageA(window, s.resetMessage, 0, 0);
        return;
    }
    if (s.colorDepth <= 8) {
        if (dc) {
            RECT client;
            GetClientRect(window, &client);
            FillRect(dc, &client, (HBRUSH)GetStockObject(WHITE_BRUSH));
            DrawTextA(dc, kColorDepthText, -1, &client, DT_CENTER | DT_VCENTER | DT_WORDBREAK);
        }
        EndPaint(window, &ps);
        return;
    }

    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    PaintBand(s.leftBand, dc, ps.rcPaint, origin);
    PaintBand(s.rightBand, dc, ps.rcPaint, origin);
    PaintBand(s.topBand, dc, ps.rcPaint, origin);
    PaintBand(s.bottomBand, dc, ps.rcPaint, origin);

    if (dc && s.frameBits) PaintFrame(dc, ps.rcPaint);
    EndPaint(window, &ps);

    // The preview child is never activated, so its first paint starts the stepping.
    if (s.timerId == 0) StartTimer(window, kStepTimer, s.Delay);
}

void Activate(HWND window, WORD state) {
    if (SaverState.timerId && SaverState.Delay >= kLongDelayMs) return;
    StopRecordedTimer(window);
    if (state == WA_INACTIVE) {
        StartTimer(window, kHoldTimer, kInactiveHoldMs);
    } else {
        // WA_ACTIVE, and WA_CLICKACTIVE too: an activation by a click goes on stepping
        // rather than leaving the picture stopped with no timer running.
        StartTimer(window, kStepTimer, SaverState.Delay);
    }
}

// Returns 1 when the key was a command carried out here; other keys close the saver.
int KeyCommand(HWND window, WPARAM key) {
    switch (key) {
    case 'P':
        StopRecordedTimer(window);
        StartTimer(window, kHoldTimer, kPauseHoldMs);
        return 1;
    case 'R':
        if (SaverState.timerId != kHoldTimer) return 0;
        StopRecordedTimer(window);
        StartTimer(window, kStepTimer, SaverState.Delay);
        return 1;
    case 'C':
        if (SaverState.timerId != kHoldTimer) return 0;
        // No steps run during a hold, so the bits are still what the screen shows; unrolled,
        // the ring is the file's rows in order. Whether the file could be written is not
        // shown to the user.
        UnrollFrameRing(SaverState.frameBits, SaverState.frameRect.right - SaverState.frameRect.left,
                        SaverState.frameRect.bottom - SaverState.frameRect.top, &SaverState.frameBase);
        SaveFrameBMP(SaverState.frameBits, SaverState.frameRect.right - SaverState.frameRect.left,
                     SaverState.frameRect.bottom - SaverState.frameRect.top, kCaptureFilePath);
        return 1;
    default:
        return 0;
    }
}

void Tick(HWND window, WPARAM id) {
    SaverStateRecord& s = SaverState;
    if (id != kStepTimer && id != kHoldTimer) return;  // not one of ours
    if (id == kHoldTimer) {
        StopRecordedTimer(window);
        StartTimer(window, kStepTimer, s.Delay);
    }
    SaverStep(window);
    // Paint the new strip now rather than when the queue next runs dry.
    UpdateWindow(window);
}

void Teardown(HWND window) {
    SaverStateRecord& s = SaverState;
    StopRecordedTimer(window);
    s.frameBits = FreeImage(s.frameBits);
    s.stream = DriveStreamDestroy(s.stream);
    ReleaseScreenBand(&s.leftBand);
    ReleaseScreenBand(&s.rightBand);
    ReleaseScreenBand(&s.topBand);
    ReleaseScreenBand(&s.bottomBand);
}

}  // namespace

extern "C" LRESULT WINAPI ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        SaverState.resetMessage = RegisterWindowMessageA(kResetMessageName);
        break;
    case WM_SIZE:
        SetupSaver(window);
        break;
    case WM_ACTIVATE:
        Activate(window, LOWORD(wParam));
        break;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_ERASEBKGND:
        // Bands and frame cover the whole client area; erasing first would flash the
        // class's black background under every repaint.
        return 1;
    case WM_KEYDOWN:
        if (KeyCommand(window, wParam)) return 0;
        break;
    case WM_TIMER:
        Tick(window, wParam);
        break;
    case WM_DESTROY:
        Teardown(window);
        break;
    default:
        if (SaverState.resetMessage && message == SaverState.resetMessage) {
            SetupSaver(window);
            // The paint that asked for this set-up is already marked done: show it all.
            InvalidateRect(window, nullptr, FALSE);
        }
        break;
    }
    return DefScreenSaverProc(window, message, wParam, lParam);
}
