// The drive's files back to back as one endless stream of bytes.
#include "core/DriveStream.h"

#include <string.h>

namespace {

DriveStream* Create(char drive, const FileSource* source) {
    DriveStream* stream = (DriveStream*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(DriveStream));
    if (!stream) {
        return nullptr;
    }
    stream->drive = drive;
    stream->source = source;
    if (DriveStreamOpen(stream) > 0) {
        return stream;
    }
    return DriveStreamDestroy(stream);
}

int PassNextFile(DriveStream* stream) {
    if (stream->source) {
        return stream->source->next(stream->pass, &stream->fileSize);
    }
    return CursorNextFile(stream->cursor, &stream->fileSize);
}

int PassRead(DriveStream* stream, void* buffer, int count) {
    if (stream->source) {
        return stream->source->read(stream->pass, buffer, count);
    }
    return CursorRead(stream->cursor, buffer, count);
}

}  // namespace

DriveStream* DriveStreamCreate(char drive) {
    return Create(drive, nullptr);
}

DriveStream* DriveStreamCreateFrom(const FileSource* source) {
    return source ? Create(0, source) : nullptr;
}

int DriveStreamOpen(DriveStream* stream) {
    if (!stream) {
        return 0;
    }
    stream->fileSize = 0;
    stream->consumed = 0;
    if (stream->source) {
        stream->pass = stream->source->begin(stream->source->context);
        if (!stream->pass) {
            return -1;
        }
    } else {
        stream->cursor = CursorCreate(stream->drive);
        if (!stream->cursor) {
            return -1;
        }
    }
    return PassNextFile(stream);
}

void DriveStreamClose(DriveStream* stream) {
    if (!stream) {
        return;
    }
    stream->cursor = CursorDestroy(stream->cursor);
    if (stream->pass) {
        stream->source->end(stream->pass);
        stream->pass = nullptr;
    }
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
        if (PassRead(stream, bytes + count, request) == request) {
            stream->consumed += request;
            count += request;
            if (request > 0) {
                deliveredThisPass = true;
            }
        }
        if (count >= length) {
            return 1;
        }
        int next = PassNextFile(stream);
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
