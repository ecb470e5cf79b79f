// Every file of one drive as a single endless byte stream that starts over after the last.
#pragma once

#include "platform/Platform.h"
#include "core/FileCursor.h"
#include "core/FileSource.h"

struct DriveStream {
    char drive;       // with `source`, the only fields that survive a close and reopen
    const FileSource* source;  // where the files come from, or null for the drive's walk
    LONG fileSize;    // size of the current file, measured at its open
    int consumed;     // bytes of the current file already delivered
    FileCursor* cursor;  // the current pass over the drive; null while closed
    void* pass;          // the current pass over `source`; null while closed
};

// A stream whose first file is open; null when the drive has no non-empty file that can
// be opened (or no such drive), or the walk fails first.
DriveStream* DriveStreamCreate(char drive);
// The same over the files of `source`, which must outlive the stream.
DriveStream* DriveStreamCreateFrom(const FileSource* source);
// Fills buffer with the next `length` bytes, over as many files and passes as needed: 1;
// -1 when the stream has failed for good (only part of the buffer may be new; destroy
// it); 0 for a null stream.
int DriveStreamRead(DriveStream* stream, void* buffer, int length);
// Closes and frees the stream and all it owns; returns null.
DriveStream* DriveStreamDestroy(DriveStream* stream);

// Starts a pass: CursorNextFile's result (1 a file is open), -1 without a cursor.
int DriveStreamOpen(DriveStream* stream);
// Destroys the cursor and clears everything but the drive letter and the source.
void DriveStreamClose(DriveStream* stream);
