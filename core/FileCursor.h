// Turns the walker's paths into open, non-empty files, one pass over a drive.
#pragma once

#include "platform/Platform.h"
#include "core/DirWalker.h"

enum { CursorPathSize = 1024 };

struct FileCursor {
    char path[CursorPathSize];  // the drive root at creation, then the last file handed out
    DirWalker* walker;
    HFILE file;     // HFILE_ERROR when none is open
    int exhausted;  // 1 once the walker has reported the end of the walk
};

// A cursor at the start of the walk over the drive's root; null when it cannot be walked.
FileCursor* CursorCreate(char drive);
// Opens the next non-empty file and stores its size: 1 when a file is open; 0 when the
// pass is over (always, once exhausted); < 0 when the walker failed. A file the listing
// shows empty is passed over without an open; the size stored is the open file's own.
int CursorNextFile(FileCursor* cursor, LONG* size);
// What _hread gives: the bytes read (fewer at the end of the file) or HFILE_ERROR.
int CursorRead(FileCursor* cursor, void* buffer, int count);
// Destroys the walker, closes the file and frees the cursor; returns null.
FileCursor* CursorDestroy(FileCursor* cursor);
// Opens path for reading and measures it: 1 when it is open and not empty; 0 when it is
// empty or too large for its size to be held (closed again); minus the platform's error
// code when it cannot be opened. *file is HFILE_ERROR unless 1.
int OpenNonEmptyFile(HFILE* file, const char* path, LONG* size);
