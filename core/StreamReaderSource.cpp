/*
 * Fits the DriveStream calls to the reader's table of function pointers, so that the thread's loop
 * handles a stream only as an untyped pointer. Each cast back relies on the stream having come
 * from DriveSourceCreate.
 */
#include "core/StreamReaderSource.h"

#include "core/DriveStream.h"

namespace {

void* DriveSourceCreate(const FileSource* files, int* error) {
    return DriveStreamCreateFrom(files, error);
}

int DriveSourceReadPass(void* stream, void* buffer, int length, int* delivered) {
    return DriveStreamReadPass((DriveStream*)stream, buffer, length, delivered);
}

void* DriveSourceDestroy(void* stream) {
    return DriveStreamDestroy((DriveStream*)stream);
}

int DriveSourceReadyBytes(const void* stream) {
    return DriveStreamReadyBytes((const DriveStream*)stream);
}

int DriveSourceReadReady(void* stream, void* buffer, int length) {
    return DriveStreamReadReady((DriveStream*)stream, buffer, length);
}

int DriveSourceProblem(const void* stream) {
    return DriveStreamProblem((const DriveStream*)stream);
}

}  // namespace

// Entries go by position: readyBytes and problem have the same type, so swapping them would still
// compile. With `ended` null, the thread calls nothing after letting go.
const StreamReaderSource StreamReaderDriveSource = {DriveSourceCreate,     DriveSourceReadPass,  DriveSourceDestroy,
                                                    DriveSourceReadyBytes, DriveSourceReadReady, DriveSourceProblem,
                                                    nullptr};
