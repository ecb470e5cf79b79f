// The test drive T:'s files, as the Windows saver gives its model the Drive setting's.
// One record for the whole test program, initialised once: the reader thread of an
// earlier test's model may still be reading it when a later test asks for it.
#pragma once

#include "core/DriveFiles.h"

inline const FileSource* TestDriveFiles() {
    static DriveFiles files;
    static const bool initialised = (DriveFilesInit(&files, 'T'), true);
    (void)initialised;
    return &files.source;
}
