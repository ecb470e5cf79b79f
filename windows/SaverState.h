// The one process-wide record of the running Windows saver: the core's saver model and
// what only the saver window needs. It starts all zero.
#pragma once

#include "core/DriveFiles.h"
#include "core/SaverModel.h"
#include "platform/Platform.h"
#include "windows/PixelSlice.h"
#include "windows/ScreenBand.h"

struct SaverStateRecord {
    SaverModel model;  // settings, stream, frame bits, frame rect, the running timer
    DriveFiles drive;  // the Drive setting's files: the model's source
    ScreenBand leftBand;
    ScreenBand rightBand;
    ScreenBand topBand;
    ScreenBand bottomBand;
    PixelSlice slice;  // the frame's rows on their way to a 32-bit display; empty on others
    UINT resetMessage;  // registered "VellomarResetMsg"
    bool catchingUp;    // the catch-up timer runs: a step waits for the reader
};

extern SaverStateRecord SaverState;
