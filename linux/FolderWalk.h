// The Linux program's walk over its folder: every regular file below it, depth first in
// the listing order, the way the Windows saver walks a drive, but by descriptor. Each
// level is opened relative to its parent's descriptor, one name at a time, so no path is
// ever rebuilt from names: a name is bytes ('\' is an ordinary character, ".." of a
// name like "..\.." nothing special), a folder swapped for a link between its listing and
// its open is refused by the open, and the walk never leaves the folder's own mount (not
// for another file system, a bind mount of the same one, or a file mounted over a file).
// Before anything is opened its type and mount are looked at without following a link;
// only folders and regular files are opened, and a file only without blocking.
#pragma once

#include "core/FileSource.h"

#include <string>

// Why a folder cannot be walked, beside errno's codes (and the stream's, FileSource.h):
// what the path names is neither a folder nor a file (a FIFO, a device, a socket).
enum {
    FolderNotAFolder = -16,
};

enum {
    // Open levels at most (one descriptor each): the folder and 255 nested folders below
    // it. A deeper folder is passed over.
    FolderWalkMaxDepth = 256,
};

struct FolderWalk;

// A walk standing before the first file of `folder` (followed if it is a link: the user
// named it); null with errno set when it is no folder that can be opened (FolderNotAFolder
// as FolderOpenProblem gives it).
FolderWalk* FolderWalkCreate(const char* folder);
// Why `folder` could not be opened as a folder, told more closely: `error` (the open's
// errno), or FolderNotAFolder where the open said ENOTDIR of a path that names something
// other than a regular file. Only looks at the path (stat), never opens it.
int FolderOpenProblem(const char* folder, int error);
// Opens the next non-empty regular file below 2 GiB and stores its size: 1; 0 when the
// walk is over; -1 when a listing failed while it was read. After 0 or -1 only
// FolderWalkDestroy is left.
int FolderWalkNextFile(FolderWalk* walk, long* size);
// Reads from the open file: the bytes read (fewer at its end), or -1.
int FolderWalkRead(FolderWalk* walk, void* buffer, int count);
// The same, but only what the system holds in memory already, so that it never waits for
// the disk (a file system that cannot tell gives nothing): the bytes read, 0 when none.
int FolderWalkReadReady(FolderWalk* walk, void* buffer, int count);
// Why the walk so far had to leave something out that the user would want to hear of:
// the errno of a listing that failed as it was read, or of a folder or file that could
// not be opened for want of descriptors or memory; 0 while nothing was. Folders and files
// the user may not read are passed over without a word, as on Windows.
int FolderWalkTrouble(const FolderWalk* walk);
void FolderWalkDestroy(FolderWalk* walk);

// A stream source over the files of a folder: DriveStreamCreateFrom(&source.source). The
// source points at itself: it stays where it was initialised for as long as it is used.
struct FolderSource {
    FileSource source;
    std::string folder;
};
void FolderSourceInit(FolderSource* source, const std::string& folder);
