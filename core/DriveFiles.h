// The files of one drive, in the walker's order, as a FileSource: the Windows saver's
// stream reads its Drive setting's drive through this.
#pragma once

#include "core/FileSource.h"

// The source points at itself: it stays where it was initialised for as long as a
// stream reads it.
struct DriveFiles {
    FileSource source;
    char drive;
};

void DriveFilesInit(DriveFiles* files, char drive);
