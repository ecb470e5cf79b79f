// Where a stream's files come from when they are not a drive's: a pass over a tree as a
// sequence of open, non-empty files, with the same results as the drive's FileCursor.
// The Linux program walks its folder by descriptor through one of these.
#pragma once

#include "platform/Platform.h"

struct FileSource {
    // A new pass over `context`, standing before its first file; null when the tree
    // cannot be walked.
    void* (*begin)(const void* context);
    // As CursorNextFile: 1 with the next file open and its size stored, 0 when the pass
    // is over, < 0 when the walk failed.
    int (*next)(void* pass, LONG* size);
    // As CursorRead: the bytes read (fewer at the end of the file) or HFILE_ERROR.
    int (*read)(void* pass, void* buffer, int count);
    // Closes what the pass holds and frees it (null is fine).
    void (*end)(void* pass);
    const void* context;  // what `begin` walks
    // Optional (null when the files cannot tell): as `read`, but only the bytes that come
    // without waiting for the disk (those the system already holds in memory), so that
    // the thread that shows the picture may read them itself. The bytes read, 0 when
    // none are ready now; never a failure (the next `read` reports it).
    int (*readReady)(void* pass, void* buffer, int count);
};
