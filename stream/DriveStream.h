// Every file of one drive as a single endless byte stream that starts over after the last.
#pragma once

#include "platform/Platform.h"
#include "stream/FileCursor.h"

struct DriveStream {
    char drive;       // the only field that survives a close and reopen
    LONG fileSize;    // size of the current file, measured at its open
    int consumed;     // bytes of the current file already delivered
    FileCursor* cursor;  // the current pass; null while closed
};

DriveStream* DriveStreamCreate(char drive);
int DriveStreamRead(DriveStream* stream, void* buffer, int length);
DriveStream* DriveStreamDestroy(DriveStream* stream);

int DriveStreamOpen(DriveStream* stream);
void DriveStreamClose(DriveStream* stream);
