#include "windows/SaverStep.h"

#include "windows/SaverState.h"
#include "windows/ScrollStep.h"

void SaverStep(HWND window) {
    SaverModel& m = SaverState.model;
    int moved = SaverModelStep(&m);
    if (moved > 0) {
        ScrollShownFrame(window, m.frameRect, moved);
    }
    // A step that waited for the reader is tried again soon, not a whole delay later.
    if (m.owedStep && m.timer != SaverHoldTimer) {
        SetTimer(window, SaverCatchUpTimer, kSaverCatchUpMs, nullptr);
    } else {
        KillTimer(window, SaverCatchUpTimer);
    }
}
