// One scroll step of the running saver, on its frame bits and its window.
#pragma once

#include "platform/Platform.h"

// ScrollStep on SaverState's stream, frame bits (a ring of rows) and frame rect, keeping
// the stream it gives back and the count of top rows that are still white.
void SaverStep(HWND window);
