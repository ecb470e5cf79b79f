// The reader's thread and what it hands to the caller: the ring (ByteRing.h), its size
// rules (RingRules.h) and the pacing of its walks (PassPacer.h) are plain records and
// functions; this file alone knows threads.
//
// Who may touch what (the thread: the reader's; the caller: the one thread that takes).
// Every field marked GUARDED_BY below is read and written only under `lock`, and a clang
// build checks that it is (ThreadAnnotations.h); what the lock does not guard:
//
//   field                         who                      how
//   lock, wake                    both                     -
//   ring's free bytes             the thread               outside `lock` while `writing`
//                                 the caller gives a       under `lock`, while not
//                                 recalled block's bytes   `writing`
//                                 back into them
//   ring's filled bytes           the caller               under `lock` (a take copies)
//   ring's block (replaced)       the thread               under `lock`, while not `writing`
//   block's bytes past blockHave  the thread               outside `lock` while `writing`
//   files, source                 set at creation          read-only afterwards
//   stream, pacer                 the thread; the caller   no lock: the thread waits on
//                                 while `borrowed`         `wake` while it is borrowed
//
// Of the guarded fields, `writing` is set by the thread alone; `largerRing` and
// `largerCapacity` are made by the caller and put in place by the thread; `readyHere` is
// 0 while the thread reads or lends the stream; `lastWalk` and `walkError` are written by
// the thread alone.
//
// No lock is held across a platform call that may wait for the disk or the heap.
#include "core/StreamReader.h"

#include "core/ByteRing.h"
#include "core/PassPacer.h"
#include "core/RingRules.h"
#include "core/ThreadLock.h"
#include "platform/Platform.h"

#include <string.h>

struct StreamReader {
    ThreadLock lock;
    CONDITION_VARIABLE wake;  // the thread waits here for a caller, its next walk, or the stop
    int holders GUARDED_BY(lock);  // the caller and the thread; the last to let go frees it
    bool stopping GUARDED_BY(lock);
    ByteRing ring GUARDED_BY(lock);  // its counts and its block; its bytes: see above
    char* largerRing GUARDED_BY(lock);  // a larger ring the caller made, not yet in place; null when none
    int largerCapacity GUARDED_BY(lock);
    int askedCapacity GUARDED_BY(lock);  // the ring the caller asked for last: a larger one shrinks to it
    char* block GUARDED_BY(lock);        // lent to be filled straight from the disk; null when none
    int blockLength GUARDED_BY(lock);
    int blockHave GUARDED_BY(lock);      // bytes of it filled
    bool writing GUARDED_BY(lock);       // the thread reads into the ring or the block, outside the lock
    bool recalling GUARDED_BY(lock);     // the block is to go back into the ring once the read is done
    int wanted GUARDED_BY(lock);         // a take that found too few bytes asked for this many; 0 none
    bool waiting GUARDED_BY(lock);  // the thread waits on `wake`: only then is it woken, each wake-up
                                    // being a round trip to the system under Wine
    bool wholeFrames GUARDED_BY(lock);  // the caller takes whole frames only: no bytes into the ring ahead
    bool borrowed GUARDED_BY(lock);     // the caller reads from the thread's stream (FillHere)
    bool wokenWhileBorrowed GUARDED_BY(lock);  // the thread was woken meanwhile: wake it once it is back
    int readyHere GUARDED_BY(lock);  // bytes of the open file the caller may read itself (FillHere)
    int lastWalk GUARDED_BY(lock);   // StreamReaderLastWalk
    int walkError GUARDED_BY(lock);  // StreamReaderWalkError
    const FileSource* files;
    StreamReaderSource source;
    void* stream;  // the walk under way; null between walks
    PassPacer pacer;
};

namespace {

int Larger(int a, int b) {
    return a > b ? a : b;
}

int Smaller(int a, int b) {
    return a < b ? a : b;
}

// Frees the record and what it owns: only once no other thread can reach it (the last
// holder, or a reader whose thread never started), so its fields need no lock.
void FreeReader(StreamReader* reader) NO_THREAD_SAFETY_ANALYSIS {
    HeapFree(GetProcessHeap(), 0, reader->ring.bytes);
    HeapFree(GetProcessHeap(), 0, reader->largerRing);
    HeapFree(GetProcessHeap(), 0, reader->block);
    PassPacerFree(&reader->pacer);
    HeapFree(GetProcessHeap(), 0, reader);
}

// Lets go of the record; the last holder frees it. The thread may free it as soon as the
// lock is released, so the caller's side wakes it while it still holds the lock.
void LetGo(StreamReader* reader, bool stop) EXCLUDES(reader->lock) {
    ThreadLockTake(&reader->lock);
    if (stop) {
        reader->stopping = true;
    }
    bool last = --reader->holders == 0;
    WakeAllConditionVariable(&reader->wake);  // the thread may be about to wait: always
    ThreadLockLeave(&reader->lock);
    if (last) {
        FreeReader(reader);
    }
}

// Bytes of the thread's open file that the caller may read itself. By the thread, or by
// the caller while the stream is borrowed; under the lock, which says who that is.
int ReadyHereOf(const StreamReader* reader) REQUIRES(reader->lock) {
    if (!reader->stream || reader->pacer.repeating || !reader->source.readyBytes || !reader->source.readReady) {
        return 0;
    }
    return reader->source.readyBytes(reader->stream);
}

// The thread waits for the caller (at most `ms`, or INFINITE).
void WaitForCaller(StreamReader* reader, DWORD ms) REQUIRES(reader->lock) {
    if (!reader->borrowed) {
        reader->readyHere = ReadyHereOf(reader);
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

// Wakes the thread if it waits.
void Wake(StreamReader* reader) REQUIRES(reader->lock) {
    if (reader->waiting) {
        WakeAllConditionVariable(&reader->wake);
    }
}

// Whether the thread should read into the ring now (RingWantsBytes).
bool WantsBytes(const StreamReader* reader) REQUIRES(reader->lock) {
    return RingWantsBytes(reader->ring.capacity, reader->ring.filled, reader->wanted, reader->wholeFrames);
}

// True when the ring is to shrink now (RingShrinks): never while a larger one waits to
// go in place or a recalled block's bytes wait to go back.
bool ShrinkDue(const StreamReader* reader) REQUIRES(reader->lock) {
    return !reader->largerRing && !reader->recalling &&
           RingShrinks(reader->ring.capacity, reader->ring.filled, reader->askedCapacity);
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

// Puts the lent block's bytes back before the ring's and drops the block; false when
// they do not fit the ring. The block is given back to be freed outside the lock.
bool ReturnBlock(StreamReader* reader, char** freed) REQUIRES(reader->lock) {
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
    if (!reader->recalling || reader->writing || !ReturnBlock(reader, &freed)) {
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
    return ShrinkDue(reader) && RemakeRing(reader, RingShrunkCapacity(reader->ring.filled, reader->askedCapacity));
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

// With no block lent, the free part of the ring, once it wants bytes and there is a walk
// to read; otherwise the thread waits for the walk, or for the caller.
bool RoomInRing(StreamReader* reader, Room* room) REQUIRES(reader->lock) {
    if (reader->block || !WantsBytes(reader)) {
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
        reader->readyHere = ReadyHereOf(reader);
        ThreadLockLeave(&reader->lock);
    }
    ThreadLockLeave(&reader->lock);
    reader->stream = reader->source.destroy(reader->stream);
    // The record may be gone once it is let go of.
    void (*ended)(const FileSource*) = reader->source.ended;
    const FileSource* files = reader->files;
    LetGo(reader, false);
    if (ended) {
        ended(files);
    }
    return 0;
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
        FreeReader(reader);
        return nullptr;
    }
    return reader;
}

// Starts the reader's thread: the reader, or null (and the reader freed) when no thread
// can be had.
StreamReader* StartReader(StreamReader* reader) {
    if (!reader) {
        return nullptr;
    }
    HANDLE thread = CreateThread(nullptr, 0, ReaderRun, reader, 0, nullptr);
    if (!thread) {
        FreeReader(reader);
        return nullptr;
    }
    CloseHandle(thread);  // the thread runs on and ends by itself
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
        reader->readyHere = ReadyHereOf(reader);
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
    if (lend || reader->wokenWhileBorrowed || ShrinkDue(reader)) {
        reader->wokenWhileBorrowed = false;
        Wake(reader);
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
        Wake(reader);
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
    return StartReader(MakeReader(files, capacity, pacing ? *pacing : kPacing, source ? *source : StreamReaderDriveSource));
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
    if (!grows && ShrinkDue(reader)) {
        Wake(reader);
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
    Wake(reader);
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
        Wake(reader);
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
        Wake(reader);
        result = 0;
    } else {
        ByteRingTake(&reader->ring, (char*)buffer, length);
        reader->wanted = 0;
        if (WantsBytes(reader) || ShrinkDue(reader)) {
            Wake(reader);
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
        Wake(reader);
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
    Wake(reader);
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
    if (reader->writing || !ReturnBlock(reader, &freed)) {
        reader->recalling = true;  // the thread does it after its read
    }
    Wake(reader);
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
        LetGo(reader, true);
    }
    return nullptr;
}
