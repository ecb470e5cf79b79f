#include "windows/SetupSaver.h"

#include "windows/ColorDepth.h"
#include "core/FrameBits.h"
#include "windows/ScreenBand.h"
#include "windows/ScrollStep.h"
#include "core/FrameLayout.h"
#include "windows/SaverState.h"
#include "windows/SaverStep.h"
#include "core/SettingsStore.h"
#include "core/DriveStream.h"

#include <string.h>

namespace {

void RecaptureBand(ScreenBand* band, const RECT& rect) {
    ReleaseScreenBand(band);
    CaptureScreenBand(band, &rect);
}

}  // namespace

void SetupSaver(HWND window) {
    SaverStateRecord& s = SaverState;
    if (!s.setUp) {
        LoadSaverSettings(&s.Delay, &s.Rows, &s.Drive, &s.Width, &s.Height);
        s.colorDepth = GetScreenColorDepth();
        // A palette display cannot show raw bytes as colours, so the drive is never read.
        if (s.colorDepth > 8) s.stream = DriveStreamCreate(s.Drive);
        s.setUp = 1;  // also when the stream failed: it is not retried
    }

    RECT client;
    GetClientRect(window, &client);
    POINT topLeft = {client.left, client.top};
    POINT bottomRight = {client.right, client.bottom};
    ClientToScreen(window, &topLeft);
    ClientToScreen(window, &bottomRight);
    RECT onScreen = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    // The primary monitor's top-left corner is the screen origin.
    RECT primary = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    bool child = (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0;
    s.frameRect = LayoutFrameRectIn(LayoutArea(onScreen, primary, child), s.Width, s.Height);

    BandRects bands = LayoutBandRects(onScreen, s.frameRect);
    RecaptureBand(&s.leftBand, bands.left);
    RecaptureBand(&s.rightBand, bands.right);
    RecaptureBand(&s.topBand, bands.top);
    RecaptureBand(&s.bottomBand, bands.bottom);

    int w = s.frameRect.right - s.frameRect.left;
    int h = s.frameRect.bottom - s.frameRect.top;
    s.frameBits = FreeImage(s.frameBits);
    s.frameBits = AllocImage(w, h, 4);
    // Without a block there is nothing to fill; painting and stepping skip absent bits.
    if (s.frameBits) memset(s.frameBits, 0xFF, ImageSize(w, h, 4));
    s.frameBase = 0;
    s.whiteRows = s.frameBits ? h : 0;
    SaverStep(window);
}
