#include "windows/SaverStep.h"

#include "windows/SaverState.h"
#include "windows/ScrollStep.h"

void SaverStep(HWND window) {
    SaverModel& m = SaverState.model;
    int moved = SaverModelStep(&m);
    if (moved > 0) {
        ScrollShownFrame(window, m.frameRect, moved);
    }
}
