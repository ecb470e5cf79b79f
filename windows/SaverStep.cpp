#include "windows/SaverStep.h"

#include "windows/SaverState.h"
#include "windows/ScrollShownFrame.h"

void SaverStep(HWND window) {
    SaverModel& m = SaverState.model;
    int moved = SaverModelStep(&m);
    if (moved > 0) {
        ScrollShownFrame(window, m.frameRect, moved);
    }
    // A step that waited for the reader is tried again soon, not a whole delay later.
    // Timer calls are round trips to the window system: only when the need changes.
    bool catchUp = m.owedStep && m.timer != SaverHoldTimer;
    if (catchUp != SaverState.catchingUp) {
        SaverState.catchingUp = catchUp;
        if (catchUp) {
            SetTimer(window, SaverCatchUpTimer, kSaverCatchUpMs, nullptr);
        } else {
            KillTimer(window, SaverCatchUpTimer);
        }
    }
}
