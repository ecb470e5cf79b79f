// The reader's thread: it waits for room in the ring or a lent block and for something to
// read, reads outside the lock, and hands over what it read (StreamReaderRecord.h says who
// may touch what).
#include "core/StreamReaderRecord.h"

#include "core/RingRules.h"

namespace {

int Smaller(int a, int b) {
    return a < b ? a : b;
}

// The thread waits for the caller (at most `ms`, or INFINITE).
void WaitForCaller(StreamReader* reader, DWORD ms) REQUIRES(reader->lock) {
    if (!reader->borrowed) {
        reader->readyHere = ReaderReadyHere(reader);
    }
    reader->waiting = true;
    ThreadLockSleep(&reader->lock, &reader->wake, ms);
    reader->waiting = false;
}

// The thread waits until its next walk is due, or the caller comes first.
void WaitForWalk(StreamReader* reader) REQUIRES(reader->lock) {
    ULONGLONG now = GetTickCount64();
    ULONGLONG due = reader->pacer.nextWalkMs;
    ULONGLONG left = due > now ? due - now : 1;
    WaitForCaller(reader, left < 0x7ffffff0 ? (DWORD)left : 0x7ffffff0);
}

// Makes the ring `capacity` bytes (the heap is asked outside the lock, which is held on
// entry and on return). False when the memory cannot be had now.
bool RemakeRing(StreamReader* reader, int capacity) REQUIRES(reader->lock) {
    ThreadLockLeave(&reader->lock);
    char* bytes = (char*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)capacity);
    ThreadLockTake(&reader->lock);
    // Meanwhile the caller may have taken bytes or given some back.
    if (!bytes || reader->ring.filled > capacity) {
        ThreadLockLeave(&reader->lock);
        HeapFree(GetProcessHeap(), 0, bytes);
        ThreadLockTake(&reader->lock);
        return false;
    }
    char* old = ByteRingReplace(&reader->ring, bytes, capacity);
    ThreadLockLeave(&reader->lock);
    HeapFree(GetProcessHeap(), 0, old);
    ThreadLockTake(&reader->lock);
    return true;
}

// Frees `bytes` outside the lock (held on entry and on return).
void FreeOutside(StreamReader* reader, char* bytes) REQUIRES(reader->lock) {
    ThreadLockLeave(&reader->lock);
    HeapFree(GetProcessHeap(), 0, bytes);
    ThreadLockTake(&reader->lock);
}

bool HasWork(const StreamReader* reader, ULONGLONG now) {
    return reader->stream || reader->pacer.repeating || PassPacerWalkDue(&reader->pacer, now);
}

// Where the thread's next read goes: the free part of the ring after the filled one, or
// the rest of a lent block (`intoBlock`), `free` bytes at `space`.
struct Room {
    char* space;
    int free;
    bool intoBlock;
};

// The steps of the thread's wait for room (WaitForRoom), in the order it takes them. The
// first ones give true when they did what they are for, and the thread then looks again
// from the top; false when it is not their turn.

// While the caller reads from the thread's stream the thread does nothing else, not even
// stop: the stream is closed when the thread stops.
bool WaitWhileBorrowed(StreamReader* reader) REQUIRES(reader->lock) {
    if (!reader->borrowed) {
        return false;
    }
    reader->wokenWhileBorrowed = true;
    WaitForCaller(reader, INFINITE);
    return true;
}

// A larger ring the caller made goes in place before the next read.
bool PutLargerRingInPlace(StreamReader* reader) REQUIRES(reader->lock) {
    if (!reader->largerRing) {
        return false;
    }
    char* bytes = reader->largerRing;
    int capacity = reader->largerCapacity;
    reader->largerRing = nullptr;
    reader->largerCapacity = 0;
    FreeOutside(reader, ByteRingReplace(&reader->ring, bytes, capacity));
    return true;
}

// A recalled block's bytes go back into the ring once no read fills it, where they fit.
bool ReturnRecalledBlock(StreamReader* reader) REQUIRES(reader->lock) {
    char* freed = nullptr;
    if (!reader->recalling || reader->writing || !ReaderReturnBlock(reader, &freed)) {
        return false;
    }
    FreeOutside(reader, freed);
    return true;
}

// Where they do not fit with the bytes the ring holds, the ring grows first; without the
// memory, the thread tries again after a pause.
bool GrowForRecall(StreamReader* reader) REQUIRES(reader->lock) {
    if (!reader->recalling || reader->writing) {
        return false;
    }
    int capacity =
        RingRecallCapacity(reader->ring.capacity, reader->largerCapacity, reader->ring.filled, reader->blockHave);
    if (capacity == 0) {
        return false;
    }
    if (!RemakeRing(reader, capacity)) {
        WaitForCaller(reader, (DWORD)reader->pacer.pacing.retryPauseMs);
    }
    return true;
}

// A ring larger than the caller asks for shrinks once its bytes allow (without the
// memory for the smaller one, it stays as it is for now).
bool ShrinkRing(StreamReader* reader) REQUIRES(reader->lock) {
    return ReaderShrinkDue(reader) && RemakeRing(reader, RingShrunkCapacity(reader->ring.filled, reader->askedCapacity));
}

// The last two steps either give room (true) or wait (false: the thread looks again).
//
// A lent block, not recalled, takes the ring's bytes first, then the disk's straight
// into it, while there is a walk to read; otherwise the thread waits for the walk, or,
// the block full, for the caller to take it.
bool RoomInBlock(StreamReader* reader, Room* room) REQUIRES(reader->lock) {
    int moved = Smaller(reader->ring.filled, reader->blockLength - reader->blockHave);
    ByteRingTake(&reader->ring, reader->block + reader->blockHave, moved);
    reader->blockHave += moved;
    if (reader->blockHave < reader->blockLength && HasWork(reader, GetTickCount64())) {
        room->space = reader->block + reader->blockHave;
        room->free = reader->blockLength - reader->blockHave;
        room->intoBlock = true;
        return true;
    }
    if (reader->blockHave < reader->blockLength) {
        WaitForWalk(reader);
    } else {
        WaitForCaller(reader, INFINITE);
    }
    return false;
}

// Otherwise the free part of the ring, once no block is lent (a recalled one waits for
// room to go back), the ring wants bytes and there is a walk to read; else the thread
// waits for the walk, or for the caller.
bool RoomInRing(StreamReader* reader, Room* room) REQUIRES(reader->lock) {
    if (reader->block || !ReaderWantsBytes(reader)) {
        WaitForCaller(reader, INFINITE);
        return false;
    }
    if (!HasWork(reader, GetTickCount64())) {
        WaitForWalk(reader);
        return false;
    }
    int free = 0;
    room->space = ByteRingFreePlace(&reader->ring, &free);
    room->free = RingReadLength(free);
    room->intoBlock = false;
    return true;
}

// Waits until there is room and something to do now: a pass under way, a pass to repeat,
// or a walk that is due; false once the reader is stopped. Takes the lock and leaves it
// taken.
bool WaitForRoom(StreamReader* reader, Room* room) ACQUIRE(reader->lock) {
    ThreadLockTake(&reader->lock);
    for (;;) {
        if (WaitWhileBorrowed(reader)) {
            continue;
        }
        if (reader->stopping) {
            return false;
        }
        if (PutLargerRingInPlace(reader) || ReturnRecalledBlock(reader) || GrowForRecall(reader) ||
            ShrinkRing(reader)) {
            continue;
        }
        bool found = reader->block && !reader->recalling ? RoomInBlock(reader, room) : RoomInRing(reader, room);
        if (found) {
            break;
        }
    }
    reader->writing = true;
    reader->readyHere = 0;
    return true;
}

// Adds what was written at the room WaitForRoom gave, to the block or to the ring.
void Publish(StreamReader* reader, bool intoBlock, int count) REQUIRES(reader->lock) {
    if (intoBlock) {
        reader->blockHave += count;
    } else {
        ByteRingAdd(&reader->ring, count);
    }
}

// Tells the caller how the walk goes: `state` as lastWalk (0 leaves it). A problem is
// told at once; it is taken back only by a pass that ends with nothing left out, or by
// bytes after a walk that could not start, failed or found nothing to show (the drive or
// folder is back), so that a pass that leaves out the same part every time is told
// steadily.
void NoteWalk(StreamReader* reader, int state, int problem, bool passEnded) REQUIRES(reader->lock) {
    if (problem != 0) {
        reader->walkError = problem;
    } else if (passEnded ||
               (state > 0 && (reader->lastWalk < 0 || reader->walkError == FileSourceNothingToShow))) {
        reader->walkError = 0;
    }
    if (state != 0) {
        reader->lastWalk = state;
    }
}

// One read from the walk into `space` (opening the walk first when none is open): the
// bytes read; how the walk went is noted through `state`, `problem` and `ended`.
struct ReadResult {
    int count;
    int state;
    int problem;
    bool ended;
};

ReadResult ReadFromWalk(StreamReader* reader, char* space, int free) {
    ReadResult read = {0, 0, 0, false};
    PassPacer* pacer = &reader->pacer;
    if (!reader->stream) {
        ULONGLONG start = GetTickCount64();
        int error = 0;
        reader->stream = reader->source.create(reader->files, &error);
        if (!reader->stream) {
            PassPacerStartFailed(pacer, start, GetTickCount64());
            read.state = -1;
            // A walk that began and found no file to open gives no reason.
            read.problem = error ? error : FileSourceNothingToShow;
            return read;
        }
        PassPacerPassBegun(pacer, start, GetTickCount64());
    }
    ULONGLONG start = GetTickCount64();
    int result = reader->source.readPass(reader->stream, space, free, &read.count);
    ULONGLONG now = GetTickCount64();
    PassPacerGave(pacer, space, read.count, now - start);
    // Asked before the stream may be closed.
    read.problem = reader->source.problem ? reader->source.problem(reader->stream) : 0;
    read.state = read.count > 0 ? 1 : result < 0 ? -1 : 0;
    read.ended = result == 0;
    if (read.ended && read.problem == 0 && read.count == 0 && pacer->keeping && pacer->keptLength == 0) {
        read.problem = FileSourceNothingToShow;  // a whole pass without a byte
    }
    if (result <= 0 && PassPacerPassEnded(pacer, result, now) != PassWalkOn) {
        reader->stream = reader->source.destroy(reader->stream);
    }
    return read;
}

DWORD WINAPI ReaderRun(LPVOID parameter) {
    StreamReader* reader = (StreamReader*)parameter;
    Room room = {nullptr, 0, false};
    while (WaitForRoom(reader, &room)) {
        // The thread alone replaces the ring and drops a block; a caller takes a block
        // back only once it is full, so the room stays good until Publish. Straight into a
        // block, reads go in one piece: a whole frame costs one platform read per file.
        ThreadLockLeave(&reader->lock);
        ReadResult read = {0, 0, 0, false};
        if (reader->pacer.repeating) {
            read.count = PassPacerRepeat(&reader->pacer, room.space, room.free, GetTickCount64());
        } else {
            read = ReadFromWalk(reader, room.space, room.free);
        }
        ThreadLockTake(&reader->lock);
        Publish(reader, room.intoBlock, read.count);
        if (read.state != 0 || read.problem != 0 || read.ended) {
            NoteWalk(reader, read.state, read.problem, read.ended);
        }
        reader->writing = false;
        // What the caller may read itself is known as soon as the read is done, so that
        // a step that finds the block just filled can tell at once.
        reader->readyHere = ReaderReadyHere(reader);
        ThreadLockLeave(&reader->lock);
    }
    ThreadLockLeave(&reader->lock);
    reader->stream = reader->source.destroy(reader->stream);
    // The record may be gone once it is let go of.
    void (*ended)(const FileSource*) = reader->source.ended;
    const FileSource* files = reader->files;
    ReaderLetGo(reader, false);
    if (ended) {
        ended(files);
    }
    return 0;
}

}  // namespace

StreamReader* ReaderStart(StreamReader* reader) {
    if (!reader) {
        return nullptr;
    }
    HANDLE thread = CreateThread(nullptr, 0, ReaderRun, reader, 0, nullptr);
    if (!thread) {
        ReaderFree(reader);
        return nullptr;
    }
    CloseHandle(thread);  // the thread runs on and ends by itself
    return reader;
}
