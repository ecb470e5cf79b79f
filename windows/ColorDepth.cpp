#include "windows/ColorDepth.h"

// A device can describe its pixels as several planes of a few bits each (the old 16-colour
// adapters had four planes of one bit), so the depth is planes times bits per plane.
int GetColorDepth(HDC dc) {
    HDC device = dc ? dc : GetDC(nullptr);
    int depth = GetDeviceCaps(device, PLANES) * GetDeviceCaps(device, BITSPIXEL);
    if (!dc) {
        ReleaseDC(nullptr, device);
    }
    return depth;
}

int GetScreenColorDepth(void) {
    return GetColorDepth(nullptr);
}
