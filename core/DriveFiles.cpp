/*
 * Adapts FileCursor to the FileSource callbacks: the pass handed from one callback to the next is
 * the cursor itself, made by begin and freed by end.
 */
#include "core/DriveFiles.h"

#include "core/FileCursor.h"

namespace {

void* BeginDrive(const void* context, int* error) {
    // Cleared first, so that a code left by an earlier call is not reported as this failure's
    // reason.
    SetLastError(0);
    FileCursor* cursor = CursorCreate(((const DriveFiles*)context)->drive);
    if (!cursor) {
        // A code above 0x7fffffff would turn negative as an int, where the stream's own codes lie.
        DWORD code = GetLastError();
        *error = code > 0 && code <= 0x7fffffff ? (int)code : ERROR_PATH_NOT_FOUND;
    }
    return cursor;
}

int NextDriveFile(void* pass, LONG* size) {
    return CursorNextFile((FileCursor*)pass, size);
}

int ReadDriveFile(void* pass, void* buffer, int count) {
    return CursorRead((FileCursor*)pass, buffer, count);
}

void EndDrive(void* pass) {
    CursorDestroy((FileCursor*)pass);
}

}  // namespace

void DriveFilesInit(DriveFiles* files, char drive) {
    files->source = FileSource{BeginDrive, NextDriveFile, ReadDriveFile, EndDrive, files, nullptr, nullptr};
    files->drive = drive;
}
