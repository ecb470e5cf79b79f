#include "windows/SetupSaver.h"

#include "core/FrameLayout.h"
#include "core/SaverModel.h"
#include "core/SettingsStore.h"
#include "windows/ColorDepth.h"
#include "windows/SaverState.h"
#include "windows/SaverStep.h"
#include "windows/ScreenBand.h"
#include "windows/host/ScreenSaverHost.h"

namespace {

void RecaptureBand(ScreenBand* band, const RECT& rect) {
    ReleaseScreenBand(band);
    CaptureScreenBand(band, &rect);
}

}  // namespace

void SetupSaver(HWND window) {
    SaverStateRecord& s = SaverState;
    SaverModel& m = s.model;
    if (!m.started) {
        SaverSettings settings = LoadSaverSettings(LoadSettingsFile(hMainInstance));
        DriveFilesInit(&s.drive, settings.Drive);
        m.source = &s.drive.source;
        SaverModelStart(&m, settings, GetScreenColorDepth());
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
    int moved = SaverModelSetUp(&m, LayoutArea(onScreen, primary, child));
    // Only a 32-bit display takes the slice's pixels as they are; on others the system
    // converts either way, and the 24-bit rows are the smaller to convert.
    if (m.colorDepth == 32) {
        PixelSliceFit(&s.slice, m.frame.width, kPixelSliceBytes);
    } else {
        PixelSliceFree(&s.slice);
    }

    BandRects bands = LayoutBandRects(onScreen, m.frameRect);
    RecaptureBand(&s.leftBand, bands.left);
    RecaptureBand(&s.rightBand, bands.right);
    RecaptureBand(&s.topBand, bands.top);
    RecaptureBand(&s.bottomBand, bands.bottom);

    SaverStepShown(window, moved);
}
