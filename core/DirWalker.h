// Depth-first walk over every file below a root directory, in the platform's listing order,
// with one open listing per level and a fixed-size record.
#pragma once

#include "platform/Platform.h"

enum {
    WalkerMaxDepth = 100,   // open levels at most: the root and 99 nested directories
    WalkerPathSize = 1024,  // bytes of the shared path buffer
};

struct WalkLevel {
    HANDLE findHandle;
    int pathLength;  // length of this directory's path, a prefix of DirWalker::path
};

struct DirWalker {
    WIN32_FIND_DATAA findData;  // the current entry of the deepest listing
    WalkLevel levels[WalkerMaxDepth];
    int depth;  // open levels; levels[depth - 1] is the deepest
    char path[WalkerPathSize];
    // The size the listing gave for the file that WalkerNextFile handed out last: a hint
    // (the file may have changed since), and 0 for a file the listing shows empty.
    ULONGLONG listedSize;
    // That file carries the reparse-point attribute: on NTFS a file symbolic link, whose
    // listed size is the link's own (0), not its target's.
    bool listedLink;
};

// Results: > 0 more to come, 0 the end (or nothing done), < 0 a listing failed. A null
// walker gives 0 (null from the functions that return a walker).

// A walker standing on the first usable entry of rootPath (or of its subdirectory
// `name`); null when that cannot be listed, holds nothing usable, or a name is too long.
DirWalker* WalkerCreate(const char* rootPath, const char* name);
// Writes the next file's path into out: 1 and the walk goes on; 0 with a path written for
// the LAST file; 0 with out untouched when the walk ended without a further file; -1 when
// a listing failed (with the path written if it failed after that file). After 0 or less
// only WalkerDestroy is left. The file's size as listed is then in listedSize, and
// whether it is a link in listedLink.
int WalkerNextFile(DirWalker* walker, char* out, int outSize);
// Closes every listing and frees the walker; returns null.
DirWalker* WalkerDestroy(DirWalker* walker);

// Opens subdirectory `name` ("" for path itself) as a new level: 1 with a usable entry
// current, 0 with a level opened that lists nothing usable, 0 with nothing changed when
// it is "." or "..", too deep, too long or cannot be listed, -1 when its listing failed.
int WalkerPush(DirWalker* walker, const char* name);
// Closes the deepest level: 1 when a level is still open, 0 when none is.
int WalkerPop(DirWalker* walker);
// The next usable entry of the deepest listing: 1, 0 at its end, -1 on a listing error.
int WalkerNextEntry(DirWalker* walker);
// The next usable entry of the walk, climbing out of ended levels: 1, 0 at the end, -1.
int WalkerAdvance(DirWalker* walker);
// Writes the deepest directory's path, "\" and name: 1; 0 with no level open; -1 when
// it would not fit outSize.
int WalkerFilePath(DirWalker* walker, const char* name, char* out, int outSize);
