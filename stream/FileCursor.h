// Turns the walker's paths into open, non-empty files, one pass over a drive.
#pragma once

#include "platform/Platform.h"
#include "stream/DirWalker.h"

enum { CursorPathSize = 1024 };

struct FileCursor {
    char path[CursorPathSize];  // the drive root at creation, then the last file handed out
    DirWalker* walker;
    HFILE file;     // HFILE_ERROR when none is open
    int exhausted;  // 1 once the walker has reported the end of the walk
};

FileCursor* CursorCreate(char drive);
int CursorNextFile(FileCursor* cursor, LONG* size);
int CursorRead(FileCursor* cursor, void* buffer, int count);
FileCursor* CursorDestroy(FileCursor* cursor);
int OpenNonEmptyFile(HFILE* file, const char* path, LONG* size);
