// The colour depth of a device: the saver shows its picture only above 8 bits per pixel,
// and the dialog warns at 8 or fewer.
#pragma once

#include "platform/Platform.h"

// Bits per pixel of the device (colour planes times bits per plane); for a null context,
// of the screen.
int GetColorDepth(HDC dc);
int GetScreenColorDepth(void);
