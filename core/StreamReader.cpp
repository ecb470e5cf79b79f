// The caller's side of the reader: its creation, the takes, the lent blocks and the
// caller's own read-ahead in the thread's open file (StreamReaderRecord.h says who may
// touch what).
#include "core/StreamReader.h"

#include "core/RingRules.h"
#include "core/StreamReaderRecord.h"

namespace {

int Larger(int a, int b) {
    return a > b ? a : b;
}

int Smaller(int a, int b) {
    return a < b ? a : b;
}

const PassPacing kPacing = {StreamReaderRepeatPauseMs,  StreamReaderRetryPauseMs, StreamReaderWalkShare,
                            StreamReaderLongestPauseMs, StreamReaderKeepBytes,    StreamReaderCostlyKeepBytes};

// A reader over `files` whose thread is not yet started; null when memory cannot be had.
StreamReader* MakeReader(const FileSource* files, int capacity, const PassPacing& pacing,
                         const StreamReaderSource& source) {
    StreamReader* reader = (StreamReader*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(StreamReader));
    if (!reader) {
        return nullptr;
    }
    ThreadLockInit(&reader->lock);
    InitializeConditionVariable(&reader->wake);
    reader->files = files;
    reader->source = source;
    char* ring = (char*)HeapAlloc(GetProcessHeap(), 0, capacity);
    // No other thread knows of the record yet: the lock only lets the analysis see that.
    ThreadLockTake(&reader->lock);
    reader->ring.bytes = ring;
    reader->ring.capacity = capacity;
    reader->askedCapacity = capacity;
    reader->holders = 2;
    ThreadLockLeave(&reader->lock);
    if (!ring || !PassPacerInit(&reader->pacer, pacing)) {
        ReaderFree(reader);
        return nullptr;
    }
    return reader;
}

// Fills `to` on the caller's thread with the ring's bytes and then with what the thread's
// open file holds in memory, up to `length`: the count taken. Unless all came, or when
// `lendAll`, `to` is then lent to the thread with them, to fill the rest. -1, with nothing
// taken, when fewer than `least` bytes are to be had this way, or the thread is reading,
// a block is lent already, or a larger ring is still to be put in place.
int FillHere(StreamReader* reader, char* to, int length, int least, bool lendAll) EXCLUDES(reader->lock) {
    ThreadLockTake(&reader->lock);
    int ready = reader->borrowed ? 0 : reader->readyHere;
    int have = reader->ring.filled + ready;
    if (reader->stopping || reader->block || reader->largerRing || length > reader->ring.capacity || have < least ||
        have == 0) {
        ThreadLockLeave(&reader->lock);
        return -1;
    }
    int got = Smaller(reader->ring.filled, length);
    ByteRingTake(&reader->ring, to, got);
    // readyHere is 0 while the thread reads: borrowing is only ever done while it waits.
    bool borrow = got < length && ready > 0;
    reader->borrowed = borrow;
    ThreadLockLeave(&reader->lock);
    if (borrow) {
        // The thread waits until the stream is back, so its stream and pacer are this
        // thread's meanwhile; the bytes read go into the kept pass as the thread's would.
        while (got < length) {
            int count = reader->source.readReady(reader->stream, to + got, length - got);
            if (count <= 0) {
                break;
            }
            PassPacerGave(&reader->pacer, to + got, count, 0);
            got += count;
        }
    }
    ThreadLockTake(&reader->lock);
    if (borrow) {
        reader->borrowed = false;
        reader->readyHere = ReaderReadyHere(reader);
    }
    reader->wanted = 0;
    bool lend = got < length || lendAll;
    if (lend) {
        // The ring was taken empty, so the block's bytes come first and the thread's
        // next read follows them.
        reader->block = to;
        reader->blockLength = length;
        reader->blockHave = got;
    }
    // Nothing new for the thread to do unless it has a block to fill, was woken meanwhile
    // (to stop, to put a larger ring in place, ...) or may now shrink the ring: each
    // wake-up costs a switch of threads, every frame.
    if (lend || reader->wokenWhileBorrowed || ReaderShrinkDue(reader)) {
        reader->wokenWhileBorrowed = false;
        ReaderWake(reader);
    }
    ThreadLockLeave(&reader->lock);
    return got;
}

// The lent block once full, with `next` lent in its place (or none when null).
void* TakeFull(StreamReader* reader, void* next) EXCLUDES(reader->lock) {
    ThreadLockTake(&reader->lock);
    void* full = nullptr;
    if (reader->block && !reader->recalling && reader->blockHave >= reader->blockLength) {
        full = reader->block;
        reader->block = (char*)next;
        reader->blockHave = 0;
        if (!next) {
            reader->blockLength = 0;
        }
        ReaderWake(reader);
    }
    ThreadLockLeave(&reader->lock);
    return full;
}

}  // namespace


StreamReader* StreamReaderCreateFrom(const FileSource* files, int capacity, const PassPacing* pacing,
                                     const StreamReaderSource* source) {
    if (!files || capacity < 1) {
        return nullptr;
    }
    return ReaderStart(MakeReader(files, capacity, pacing ? *pacing : kPacing, source ? *source : StreamReaderDriveSource));
}

int StreamReaderLastWalk(StreamReader* reader) {
    if (!reader) {
        return 0;
    }
    ThreadLockTake(&reader->lock);
    int state = reader->lastWalk;
    ThreadLockLeave(&reader->lock);
    return state;
}

int StreamReaderWalkError(StreamReader* reader) {
    if (!reader) {
        return 0;
    }
    ThreadLockTake(&reader->lock);
    int error = reader->walkError;
    ThreadLockLeave(&reader->lock);
    return error;
}

int StreamReaderResize(StreamReader* reader, int capacity) {
    if (!reader || capacity < 1) {
        return 0;
    }
    ThreadLockTake(&reader->lock);
    reader->askedCapacity = capacity;
    bool grows = capacity > Larger(reader->ring.capacity, reader->largerCapacity);
    if (!grows && ReaderShrinkDue(reader)) {
        ReaderWake(reader);
    }
    ThreadLockLeave(&reader->lock);
    if (!grows) {
        return 1;
    }
    // Only this thread asks for larger rings, so what it saw cannot have grown meanwhile.
    char* ring = (char*)HeapAlloc(GetProcessHeap(), 0, capacity);
    if (!ring) {
        return -1;
    }
    ThreadLockTake(&reader->lock);
    char* old = reader->largerRing;
    reader->largerRing = ring;
    reader->largerCapacity = capacity;
    ReaderWake(reader);
    ThreadLockLeave(&reader->lock);
    HeapFree(GetProcessHeap(), 0, old);
    return 1;
}

void StreamReaderWant(StreamReader* reader, int length) {
    if (!reader) {
        return;
    }
    ThreadLockTake(&reader->lock);
    if (reader->ring.filled < length) {
        reader->wanted = length;
        ReaderWake(reader);
    }
    ThreadLockLeave(&reader->lock);
}

int StreamReaderTake(StreamReader* reader, void* buffer, int length) {
    if (!reader) {
        return 0;
    }
    if (length <= 0) {
        return 1;
    }
    ThreadLockTake(&reader->lock);
    int result = 1;
    if (length > Larger(reader->ring.capacity, reader->largerCapacity)) {
        result = -1;
    } else if (reader->ring.filled < length) {
        reader->wanted = length;
        ReaderWake(reader);
        result = 0;
    } else {
        ByteRingTake(&reader->ring, (char*)buffer, length);
        reader->wanted = 0;
        if (ReaderWantsBytes(reader) || ReaderShrinkDue(reader)) {
            ReaderWake(reader);
        }
    }
    ThreadLockLeave(&reader->lock);
    return result;
}

int StreamReaderLend(StreamReader* reader, void* block, int length) {
    if (!reader) {
        return 0;
    }
    ThreadLockTake(&reader->lock);
    int result = -1;
    if (!reader->block && block && length >= 1 && length <= Larger(reader->ring.capacity, reader->largerCapacity)) {
        reader->block = (char*)block;
        reader->blockLength = length;
        reader->blockHave = 0;
        ReaderWake(reader);
        result = 1;
    }
    ThreadLockLeave(&reader->lock);
    return result;
}

void* StreamReaderTakeLent(StreamReader* reader) {
    return reader ? TakeFull(reader, nullptr) : nullptr;
}

void* StreamReaderTradeLent(StreamReader* reader, void* next) {
    return reader && next ? TakeFull(reader, next) : nullptr;
}

void StreamReaderWholeFrames(StreamReader* reader, int on) {
    if (!reader) {
        return;
    }
    ThreadLockTake(&reader->lock);
    reader->wholeFrames = on != 0;
    ReaderWake(reader);
    ThreadLockLeave(&reader->lock);
}

int StreamReaderReadyHere(StreamReader* reader) {
    if (!reader) {
        return 0;
    }
    ThreadLockTake(&reader->lock);
    int ready = reader->ring.filled + (reader->borrowed ? 0 : reader->readyHere);
    ThreadLockLeave(&reader->lock);
    return ready;
}

int StreamReaderFillReady(StreamReader* reader, void* block, int length) {
    if (!reader || !block || length < 1) {
        return -1;
    }
    int got = FillHere(reader, (char*)block, length, length, false);
    return got < 0 ? -1 : got == length ? 1 : 0;
}

int StreamReaderLendReady(StreamReader* reader, void* block, int length) {
    if (!reader) {
        return 0;
    }
    if (!block || length < 1 || FillHere(reader, (char*)block, length, 1, true) < 0) {
        return StreamReaderLend(reader, block, length);
    }
    return 1;
}

int StreamReaderRecall(StreamReader* reader) {
    if (!reader) {
        return 0;
    }
    char* freed = nullptr;
    ThreadLockTake(&reader->lock);
    if (!reader->block) {
        ThreadLockLeave(&reader->lock);
        return 0;
    }
    if (reader->writing || !ReaderReturnBlock(reader, &freed)) {
        reader->recalling = true;  // the thread does it after its read
    }
    ReaderWake(reader);
    ThreadLockLeave(&reader->lock);
    HeapFree(GetProcessHeap(), 0, freed);
    return 1;
}

int StreamReaderReady(StreamReader* reader) {
    if (!reader) {
        return 0;
    }
    ThreadLockTake(&reader->lock);
    int filled = reader->ring.filled;
    ThreadLockLeave(&reader->lock);
    return filled;
}

StreamReader* StreamReaderDestroy(StreamReader* reader) {
    if (reader) {
        ReaderLetGo(reader, true);
    }
    return nullptr;
}
