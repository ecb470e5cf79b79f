// Every file of one drive as a single endless byte stream that starts over after the last.
#pragma once

#include "platform/Platform.h"
#include "core/DriveFiles.h"
#include "core/FileSource.h"

struct DriveStream {
    // With `source` and `problem`, the only fields that survive a close and reopen.
    DriveFiles driveFiles;     // the drive's walk, when the stream was made for a drive
    const FileSource* source;  // where the files come from (&driveFiles.source for a drive)
    LONG fileSize;    // size of the current file, measured at its open
    int consumed;     // bytes of the current file already delivered
    // The current file gave fewer bytes without waiting than were asked for: the rest of it
    // is not in memory, or its file system cannot tell, so it is not asked again.
    bool readyShort;
    void* pass;       // the current pass over `source`; null while closed
    // The system's code for why the last pass could not begin, or for what the pass
    // under way had to leave out (FileSource::trouble); 0 when neither.
    int problem;
};

// A stream whose first file is open; null when the drive has no non-empty file that can
// be opened (or no such drive), or the walk fails first.
DriveStream* DriveStreamCreate(char drive);
// The same over the files of `source`, which must outlive the stream. When it gives
// null, the system's code for why the walk could not begin is stored through `error`
// (when given), or 0 when it began but found no file to open.
DriveStream* DriveStreamCreateFrom(const FileSource* source, int* error = nullptr);
// Fills buffer with the next `length` bytes, over as many files and passes as needed: 1;
// -1 when the stream has failed for good (only part of the buffer may be new; destroy
// it); 0 for a null stream.
int DriveStreamRead(DriveStream* stream, void* buffer, int length);
// Closes and frees the stream and all it owns; returns null.
DriveStream* DriveStreamDestroy(DriveStream* stream);

// Reads on in the current pass only, so that a caller sees where one pass ends and the
// next begins: up to `length` bytes, their count stored through `delivered`. 1 when all
// `length` came and the pass goes on; 0 when the pass ended after *delivered bytes (0 as
// well when a new pass had no file to open); -1 when the walk failed or no pass could be
// started. After 0 or -1 the stream is closed, and the next call starts a new pass from
// the drive root. A null stream gives 0 with nothing delivered.
int DriveStreamReadPass(DriveStream* stream, void* buffer, int length, int* delivered);

// Reads on in the open file only, and only bytes that come without waiting for the disk
// (FileSource::readReady): up to `length` of them, never past the file's end and never
// opening another file. The bytes read; 0 when none are ready, no file is open, or the
// files cannot tell. What DriveStreamReadPass gives next follows on from them.
int DriveStreamReadReady(DriveStream* stream, void* buffer, int length);
// Bytes of the open file that DriveStreamReadReady may still give: 0 when no file is open,
// the files cannot tell, or this file already gave fewer than asked.
int DriveStreamReadyBytes(const DriveStream* stream);

// DriveStream::problem: 0 for a null stream.
int DriveStreamProblem(const DriveStream* stream);

// Starts a pass: the source's first `next` (1 a file is open), -1 when it cannot begin.
int DriveStreamOpen(DriveStream* stream);
// Ends the pass and clears everything but the source and the problem.
void DriveStreamClose(DriveStream* stream);
