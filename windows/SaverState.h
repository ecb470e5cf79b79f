// The one process-wide record of the running saver. It starts all zero.
#pragma once

#include "windows/ScreenBand.h"
#include "platform/Platform.h"
#include "core/DriveStream.h"

struct SaverStateRecord {
    // The settings, as loaded once per process.
    int Delay;
    int Rows;
    char Drive;
    int Width;
    int Height;

    int setUp;       // 1 once the first set-up has loaded the settings
    int colorDepth;  // bits per pixel of the screen, measured at the first set-up
    DriveStream* stream;
    BYTE* frameBits;
    int frameBase;  // memory row of the picture's bottom row: the bits are a ring of rows
    int whiteRows;  // top rows of the picture still all white from the set-up
    ScreenBand leftBand;
    ScreenBand rightBand;
    ScreenBand topBand;
    ScreenBand bottomBand;
    RECT frameRect;     // client coordinates
    UINT timerId;       // what the last timer start returned: 0, 1 (step) or 2 (hold)
    UINT resetMessage;  // registered "VellomarResetMsg"
};

extern SaverStateRecord SaverState;
