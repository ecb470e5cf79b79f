#include "core/ColorDepthText.h"
#include "core/FrameBits.h"
#include "core/FrameCapture.h"
#include "core/SaverModel.h"
#include "core/SaverSchedule.h"
#include "windows/BitmapPainter.h"
#include "windows/PixelSlice.h"
#include "windows/SaverState.h"
#include "windows/SaverStep.h"
#include "windows/ScreenBand.h"
#include "windows/SetupSaver.h"
#include "windows/host/ScreenSaverHost.h"

namespace {

const char kResetMessageName[] = "VellomarResetMsg";
const char kCaptureFilePath[] = "c:\\temp\\vellomar.bmp";

void StopRecordedTimer(HWND window) {
    // Stopping never clears the recorded timer: the keys and the activation rule look at it.
    if (SaverState.model.timer) KillTimer(window, SaverState.model.timer);
}

// The timer ids are the model's timers; SetTimer gives the id back, or 0 when it failed.
void StartTimer(HWND window, SaverTimerStart start) {
    SaverState.model.timer = (SaverTimer)SetTimer(window, start.timer, (UINT)start.periodMs, nullptr);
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
    const FrameStore& store = SaverState.model.frame;
    const RECT& frame = SaverState.model.frameRect;
    int w = store.width;
    int h = store.height;
    RECT white = {frame.left, frame.top, frame.right, frame.top + store.whiteRows}, part;
    if (IntersectRect(&part, &white, &update)) {
        FillRect(dc, &part, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
    RECT bytes = {frame.left, frame.top + store.whiteRows, frame.right, frame.bottom}, area;
    if (!IntersectRect(&area, &bytes, &update)) return;
    struct Piece {
        int top;       // first screen row of the piece, from the frame's top
        int height;    // rows
        int firstRow;  // memory row of the piece's bottom row
    } pieces[2] = {{0, store.base, 0}, {store.base, h - store.base, store.base}};
    for (const Piece& piece : pieces) {
        RECT place = {frame.left, frame.top + piece.top, frame.right, frame.top + piece.top + piece.height};
        if (piece.height <= 0 || !IntersectRect(&part, &place, &area)) continue;
        int pw = part.right - part.left;
        int ph = part.bottom - part.top;
        const BYTE* bits = store.bits + (size_t)piece.firstRow * RowStride(w, 4);
        if (!PaintThroughSlice(&SaverState.slice, dc, bits, w, piece.height, part.left, part.top, pw, ph,
                               part.left - place.left, part.top - place.top)) {
            PaintDIB(dc, 24, nullptr, 0, bits, w, piece.height, part.left, part.top, pw, ph,
                     part.left - place.left, part.top - place.top, pw, ph);
        }
    }
}

void Paint(HWND window) {
    SaverStateRecord& s = SaverState;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (!s.model.started) {
        // A paint before the size notification: set up from the queue, then repaint.
        EndPaint(window, &ps);
        PostMessageA(window, s.resetMessage, 0, 0);
        return;
    }
    if (!SaverModelShowsFrame(&s.model)) {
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

    if (dc && s.model.frame.bits) PaintFrame(dc, ps.rcPaint);
    EndPaint(window, &ps);

    // The preview child is never activated, so its first paint starts the stepping.
    if (s.model.timer == SaverNoTimer) StartTimer(window, SaverStepStart(&s.model));
}

// WA_ACTIVE and WA_CLICKACTIVE step, WA_INACTIVE holds.
void Activate(HWND window, WORD state) {
    SaverTimerStart start;
    if (!SaverActivationStart(&SaverState.model, state != WA_INACTIVE, &start)) return;
    StopRecordedTimer(window);
    StartTimer(window, start);
}

// Returns 1 when the key was a command carried out here; other keys close the saver.
int KeyCommand(HWND window, WPARAM key) {
    SaverModel& m = SaverState.model;
    // Virtual-key codes of letters are their upper-case characters.
    SaverKeyAction action = SaverKeyPressed(&m, key <= 0xFF ? (char)key : '\0');
    if (action.end) return 0;
    if (action.start.timer != SaverNoTimer) {
        StopRecordedTimer(window);
        StartTimer(window, action.start);
    }
    // Whether the file could be written is not shown to the user.
    if (action.capture) SaverModelCapture(&m, SaveFrameBMPTo, (void*)kCaptureFilePath);
    return 1;
}

void Tick(HWND window, WPARAM id) {
    if (id != SaverStepTimer && id != SaverHoldTimer && id != SaverCatchUpTimer) return;  // not ours
    SaverTimerAction action = SaverTimerPassed(&SaverState.model, (SaverTimer)id);
    if (action.start.timer != SaverNoTimer) {
        StopRecordedTimer(window);
        StartTimer(window, action.start);
    }
    if (!action.step) {
        SaverCatchUp(window);
        return;
    }
    SaverStep(window);
    // Paint the new strip now rather than when the queue next runs dry.
    UpdateWindow(window);
}

void Teardown(HWND window) {
    SaverStateRecord& s = SaverState;
    StopRecordedTimer(window);
    KillTimer(window, SaverCatchUpTimer);
    s.catchingUp = false;
    SaverModelFree(&s.model);
    PixelSliceFree(&s.slice);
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
