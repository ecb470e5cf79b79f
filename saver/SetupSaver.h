// Lays the running saver out for its window's current client size.
#pragma once

#include "platform/Platform.h"

void SetupSaver(HWND window);
