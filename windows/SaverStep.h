// One scroll step of the running saver, on its model and its window.
#pragma once

#include "platform/Platform.h"

// The model's step, then the window's pixels moved with it and the new strip invalidated.
void SaverStep(HWND window);
