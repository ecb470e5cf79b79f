/*
 * Holds the steps both sides take on the shared record: letting go of it, waking the thread, and
 * judging whether the ring should read, shrink or take back a recalled block. ReaderLetGo takes
 * the lock itself and ReaderFree needs none; the others expect it held.
 */
#include "core/StreamReaderRecord.h"

#include "core/RingRules.h"

void ReaderFree(StreamReader* reader) NO_THREAD_SAFETY_ANALYSIS {
    HeapFree(GetProcessHeap(), 0, reader->ring.bytes);
    HeapFree(GetProcessHeap(), 0, reader->largerRing);
    HeapFree(GetProcessHeap(), 0, reader->block);
    PassPacerFree(&reader->pacer);
    HeapFree(GetProcessHeap(), 0, reader);
}

void ReaderLetGo(StreamReader* reader, bool stop) EXCLUDES(reader->lock) {
    ThreadLockTake(&reader->lock);
    if (stop) {
        reader->stopping = true;
    }
    // Decided under the lock, so only one holder sees 0; the other must not touch the record after
    // the release.
    bool last = --reader->holders == 0;
    WakeAllConditionVariable(&reader->wake);  // the thread may be about to wait: always
    ThreadLockLeave(&reader->lock);
    if (last) {
        ReaderFree(reader);
    }
}

int ReaderReadyHere(const StreamReader* reader) REQUIRES(reader->lock) {
    // While a pass repeats, the next bytes come from the pacer's memory, not from an open file.
    if (!reader->stream || reader->pacer.repeating || !reader->source.readyBytes || !reader->source.readReady) {
        return 0;
    }
    return reader->source.readyBytes(reader->stream);
}

void ReaderWake(StreamReader* reader) REQUIRES(reader->lock) {
    if (reader->waiting) {
        WakeAllConditionVariable(&reader->wake);
    }
}

bool ReaderWantsBytes(const StreamReader* reader) REQUIRES(reader->lock) {
    return RingWantsBytes(reader->ring.capacity, reader->ring.filled, reader->wanted, reader->wholeFrames);
}

bool ReaderShrinkDue(const StreamReader* reader) REQUIRES(reader->lock) {
    return !reader->largerRing && !reader->recalling &&
           RingShrinks(reader->ring.capacity, reader->ring.filled, reader->askedCapacity);
}

bool ReaderReturnBlock(StreamReader* reader, char** freed) REQUIRES(reader->lock) {
    // With 30 bytes in the block, 10 in the ring and a capacity of 32, the 40 do not fit: nothing
    // changes and the block stays recalled.
    if (reader->ring.filled + reader->blockHave > reader->ring.capacity) {
        return false;
    }
    ByteRingGiveBack(&reader->ring, reader->block, reader->blockHave);
    *freed = reader->block;
    reader->block = nullptr;
    reader->blockLength = reader->blockHave = 0;
    reader->recalling = false;
    return true;
}
