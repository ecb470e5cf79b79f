/*
 * Steps the shared model, scrolls the window by the rows it moved, then matches the catch-up timer
 * to the model's need.
 */
#include "windows/SaverStep.h"

#include "core/SaverSchedule.h"
#include "windows/SaverState.h"
#include "windows/ScrollShownFrame.h"

void SaverStep(HWND window) {
    SaverStepShown(window, SaverModelStep(&SaverState.model));
}

void SaverStepShown(HWND window, int moved) {
    if (moved > 0) {
        ScrollShownFrame(window, SaverState.model.frameRect, moved);
    }
    // Reached even when nothing moved, since the step may be waiting for the reader.
    SaverCatchUp(window);
}

void SaverCatchUp(HWND window) {
    // Timer calls are round trips to the window system: only when the need changes.
    bool catchUp = SaverCatchUpRuns(&SaverState.model);
    if (catchUp != SaverState.catchingUp) {
        // Must mirror the real timer: left true after a KillTimer, it would keep the next SetTimer
        // from being called.
        SaverState.catchingUp = catchUp;
        if (catchUp) {
            SetTimer(window, SaverCatchUpTimer, kSaverCatchUpMs, nullptr);
        } else {
            KillTimer(window, SaverCatchUpTimer);
        }
    }
}
