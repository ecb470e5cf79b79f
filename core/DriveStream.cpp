// The drive's files back to back as one endless stream of bytes.
#include "core/DriveStream.h"

#include <string.h>

DriveStream* DriveStreamCreate(char drive) {
    DriveStream* stream = (DriveStream*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(DriveStream));
    if (!stream) {
        return nullptr;
    }
    stream->drive = drive;
    if (DriveStreamOpen(stream) > 0) {
        return stream;
    }
    return DriveStreamDestroy(stream);
}

int DriveStreamOpen(DriveStream* stream) {
    if (!stream) {
        return 0;
    }
    stream->fileSize = 0;
    stream->consumed = 0;
    stream->cursor = CursorCreate(stream->drive);
    if (!stream->cursor) {
        return -1;
    }
    return CursorNextFile(stream->cursor, &stream->fileSize);
}

void DriveStreamClose(DriveStream* stream) {
    if (!stream) {
        return;
    }
    stream->cursor = CursorDestroy(stream->cursor);
    stream->fileSize = 0;
    stream->consumed = 0;
}

DriveStream* DriveStreamDestroy(DriveStream* stream) {
    if (!stream) {
        return nullptr;
    }
    DriveStreamClose(stream);
    HeapFree(GetProcessHeap(), 0, stream);
    return nullptr;
}

int DriveStreamRead(DriveStream* stream, void* buffer, int length) {
    if (!stream) {
        return 0;
    }
    char* bytes = (char*)buffer;
    int count = 0;
    // A drive whose files all open but never give a full read would otherwise be cycled
    // over without end: a whole pass that delivers nothing ends the stream.
    bool restarted = false;
    bool deliveredThisPass = false;
    while (count < length) {
        int request = stream->fileSize - stream->consumed;
        if (request > length - count) {
            request = length - count;
        }
        if (CursorRead(stream->cursor, bytes + count, request) == request) {
            stream->consumed += request;
            count += request;
            if (request > 0) {
                deliveredThisPass = true;
            }
        }
        if (count >= length) {
            return 1;
        }
        int next = CursorNextFile(stream->cursor, &stream->fileSize);
        stream->consumed = 0;
        if (next < 0) {
            return -1;
        }
        if (next == 0) {
            if (restarted && !deliveredThisPass) {
                return -1;
            }
            DriveStreamClose(stream);
            if (DriveStreamOpen(stream) <= 0) {
                return -1;
            }
            restarted = true;
            deliveredThisPass = false;
        }
    }
    return 1;
}
