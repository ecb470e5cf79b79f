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
};

DirWalker* WalkerCreate(const char* rootPath, const char* name);
int WalkerNextFile(DirWalker* walker, char* out, int outSize);
DirWalker* WalkerDestroy(DirWalker* walker);

int WalkerPush(DirWalker* walker, const char* name);
int WalkerPop(DirWalker* walker);
int WalkerNextEntry(DirWalker* walker);
int WalkerAdvance(DirWalker* walker);
int WalkerFilePath(DirWalker* walker, const char* name, char* out, int outSize);
