// Where a reader's bytes come from (StreamReader.h): the stream over its files
// (DriveStream.h), or a stand-in with the same results that a benchmark or a test gives
// StreamReaderCreateFrom.
#pragma once

#include "core/FileSource.h"

struct StreamReaderSource {
    // Null with the system's code for why stored through `error` when no walk can begin.
    void* (*create)(const FileSource* files, int* error);
    int (*readPass)(void* stream, void* buffer, int length, int* delivered);
    void* (*destroy)(void* stream);
    // Optional (null: none): DriveStreamReadyBytes and DriveStreamReadReady.
    int (*readyBytes)(const void* stream);
    int (*readReady)(void* stream, void* buffer, int length);
    // Optional (null: never): DriveStreamProblem.
    int (*problem)(const void* stream);
    // Optional (null: none): the last thing the reader's thread does, on that thread, once
    // it touches no stream of the source, nor `files`, nor the reader again: from then
    // on what the files walk may go.
    void (*ended)(const FileSource* files);
};

// The stream over the reader's files: DriveStreamCreateFrom, DriveStreamReadPass,
// DriveStreamDestroy and the rest, as a reader calls them.
extern const StreamReaderSource StreamReaderDriveSource;
