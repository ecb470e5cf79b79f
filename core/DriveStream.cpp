// The drive's files back to back as one endless stream of bytes.
#include "core/DriveStream.h"

#include <string.h>

namespace {

// A stream over the files `stream->source` names, its first file open; null (the stream
// freed) with the reason through `error`, when given, otherwise.
DriveStream* Open(DriveStream* stream, int* error) {
    if (error) {
        *error = 0;
    }
    if (DriveStreamOpen(stream) > 0) {
        return stream;
    }
    if (error) {
        *error = stream->problem;
    }
    return DriveStreamDestroy(stream);
}

DriveStream* Allocate(int* error) {
    DriveStream* stream = (DriveStream*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(DriveStream));
    if (!stream && error) {
        *error = FileSourceNoMemory;
    }
    return stream;
}

// The next file of the pass, and whether the pass has had to leave something out so far.
int PassNextFile(DriveStream* stream) {
    stream->readyShort = false;
    int result = stream->source->next(stream->pass, &stream->fileSize);
    if (stream->source->trouble) {
        stream->problem = stream->source->trouble(stream->pass);
    }
    return result;
}

int PassRead(DriveStream* stream, void* buffer, int count) {
    return stream->source->read(stream->pass, buffer, count);
}

}  // namespace

DriveStream* DriveStreamCreate(char drive) {
    DriveStream* stream = Allocate(nullptr);
    if (!stream) {
        return nullptr;
    }
    DriveFilesInit(&stream->driveFiles, drive);
    stream->source = &stream->driveFiles.source;
    return Open(stream, nullptr);
}

DriveStream* DriveStreamCreateFrom(const FileSource* source, int* error) {
    if (!source) {
        if (error) {
            *error = FileSourceNoReason;
        }
        return nullptr;
    }
    DriveStream* stream = Allocate(error);
    if (!stream) {
        return nullptr;
    }
    stream->source = source;
    return Open(stream, error);
}

int DriveStreamProblem(const DriveStream* stream) {
    return stream ? stream->problem : 0;
}

int DriveStreamOpen(DriveStream* stream) {
    if (!stream) {
        return 0;
    }
    stream->fileSize = 0;
    stream->consumed = 0;
    int error = 0;
    stream->pass = stream->source->begin(stream->source->context, &error);
    if (!stream->pass) {
        stream->problem = error ? error : FileSourceNoReason;
        return -1;
    }
    stream->problem = 0;
    return PassNextFile(stream);
}

void DriveStreamClose(DriveStream* stream) {
    if (!stream) {
        return;
    }
    if (stream->pass) {
        stream->source->end(stream->pass);
        stream->pass = nullptr;
    }
    stream->fileSize = 0;
    stream->consumed = 0;
    stream->readyShort = false;
}

DriveStream* DriveStreamDestroy(DriveStream* stream) {
    if (!stream) {
        return nullptr;
    }
    DriveStreamClose(stream);
    HeapFree(GetProcessHeap(), 0, stream);
    return nullptr;
}

int DriveStreamReadPass(DriveStream* stream, void* buffer, int length, int* delivered) {
    int count = 0;
    if (delivered) {
        *delivered = 0;
    }
    if (!stream) {
        return 0;
    }
    if (!stream->pass) {
        int opened = DriveStreamOpen(stream);
        if (opened <= 0) {
            DriveStreamClose(stream);
            return opened < 0 ? -1 : 0;
        }
    }
    char* bytes = (char*)buffer;
    int result = 1;
    while (count < length) {
        int request = stream->fileSize - stream->consumed;
        if (request > length - count) {
            request = length - count;
        }
        // A short read or a failed one counts nothing: the rest of that file is given up
        // and the next file's bytes go to the same place.
        if (PassRead(stream, bytes + count, request) == request) {
            stream->consumed += request;
            count += request;
        }
        if (count >= length) {
            break;
        }
        int next = PassNextFile(stream);
        stream->consumed = 0;
        if (next <= 0) {
            DriveStreamClose(stream);
            result = next < 0 ? -1 : 0;
            break;
        }
    }
    if (delivered) {
        *delivered = count;
    }
    return result;
}

int DriveStreamReadyBytes(const DriveStream* stream) {
    if (!stream || !stream->pass || !stream->source->readReady || stream->readyShort ||
        stream->consumed >= stream->fileSize) {
        return 0;
    }
    return (int)(stream->fileSize - stream->consumed);
}

int DriveStreamReadReady(DriveStream* stream, void* buffer, int length) {
    int room = DriveStreamReadyBytes(stream);
    int request = length < room ? length : room;
    if (request <= 0) {
        return 0;
    }
    int got = stream->source->readReady(stream->pass, buffer, request);
    got = got < 0 ? 0 : got > request ? request : got;
    stream->consumed += got;
    // Reading on here would only fail again: the rest of this file is read from the disk.
    stream->readyShort = got < request;
    return got;
}

int DriveStreamRead(DriveStream* stream, void* buffer, int length) {
    if (!stream) {
        return 0;
    }
    char* bytes = (char*)buffer;
    int count = 0;
    while (count < length) {
        // A drive whose files all open but never give a full read would otherwise be cycled
        // over without end: a whole pass that delivers nothing ends the stream, and so does
        // a new pass that finds no file to open.
        bool wholePass = !stream->pass;
        int delivered = 0;
        int result = DriveStreamReadPass(stream, bytes + count, length - count, &delivered);
        count += delivered;
        if (result > 0) {
            return 1;
        }
        if (result < 0 || (wholePass && delivered == 0)) {
            return -1;
        }
    }
    return 1;
}
