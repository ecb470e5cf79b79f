// One scroll step of the running saver, on its model and its window.
#pragma once

#include "platform/Platform.h"

// The model's step, then SaverStepShown.
void SaverStep(HWND window);
// After a step of the model that moved `moved` rows: the window's pixels moved with it,
// the new strip invalidated, and the catch-up timer run or stopped (SaverCatchUp).
void SaverStepShown(HWND window, int moved);
// Runs the catch-up timer while the model asks for it (SaverCatchUpRuns), and stops it
// once it does not.
void SaverCatchUp(HWND window);
