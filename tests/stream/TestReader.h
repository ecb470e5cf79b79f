// Readers made the way tests want them: over a test drive, with pauses of their own or a
// stand-in for the drive's stream, and a count of their threads that tests wait on.
#pragma once

#include "core/StreamReader.h"

// A reader over drive `drive` with the pauses and the source given; a null source is the
// drive's stream (StreamReaderDriveSource).
StreamReader* StreamReaderCreateWith(char drive, int capacity, const PassPacing& pacing,
                                     const StreamReaderSource* source);
// Threads of the readers made above that have not yet ended, those of destroyed readers
// that are still blocked in a read included.
int StreamReaderThreads(void);
