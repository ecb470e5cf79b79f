// Where a stream's files come from: a pass over a tree as a sequence of open, non-empty
// files. The drive's walk (DriveFiles.h) is one; the Linux program walks its folder by
// descriptor through another.
#pragma once

#include "platform/Platform.h"

// Codes of the stream's own, below 0 so that they are never a system's.
enum {
    FileSourceNoMemory = -1,    // the stream or its reader could not be had
    FileSourceNoReason = -2,    // a source that could not begin and gave no code
    FileSourceNothingToShow = -3,  // a walk went through and found no byte to show
};

struct FileSource {
    // A new pass over `context`, standing before its first file; null when the tree
    // cannot be walked, with the system's code for why stored through `error` (the
    // platform's last error on Windows, errno natively; never 0).
    void* (*begin)(const void* context, int* error);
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
    // Optional (null: never): why the pass, so far, had to leave out part of the tree
    // that the user would want to hear of (a listing that failed as it was read, a
    // folder that could not be opened for want of descriptors or memory): the system's
    // code, 0 while nothing was left out. A folder the user may not read is no such
    // trouble: it is passed over as the drive's walk passes over one.
    int (*trouble)(void* pass);
};
