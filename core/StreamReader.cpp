// The reader's thread and what it hands to the caller: the ring (ByteRing.h) and the
// pacing of its walks (PassPacer.h) are plain records; this file alone knows threads.
//
// Who may touch what (the thread: the reader's; the caller: the one thread that takes):
//
//   field                         who                      how
//   lock, wake                    both                     -
//   holders, stopping             both                     under `lock`
//   ring (start, filled, size)    both                     under `lock`
//   ring's free bytes             the thread               outside `lock` while `writing`
//   ring's filled bytes           the caller               under `lock` (a take copies)
//   ring's block (replaced)       the thread               under `lock`, while not `writing`
//   largerRing                    the caller makes it,     under `lock`
//                                 the thread puts it in
//   askedCapacity                 the caller               under `lock`
//   block, blockLength, recalling both                     under `lock`
//   blockHave                     both                     under `lock`
//   block's bytes past blockHave  the thread               outside `lock` while `writing`
//   writing                       the thread sets it       under `lock`
//   wanted, wholeFrames           both                     under `lock`
//   waiting                       the thread               under `lock`
//   borrowed, wokenWhileBorrowed  both                     under `lock`
//   readyHere                     both                     under `lock`; 0 while the
//                                                          thread reads or lends the stream
//   lastWalk, walkError           the thread writes        under `lock`
//   files, source                 set at creation          read-only afterwards
//   stream, pacer                 the thread; the caller   no lock: the thread waits on
//                                 while `borrowed`         `wake` while it is borrowed
//
// No lock is held across a platform call that may wait for the disk or the heap.
#include "core/StreamReader.h"

#include "core/ByteRing.h"
#include "core/DriveStream.h"
#include "core/PassPacer.h"
#include "platform/Platform.h"

#include <string.h>

struct StreamReader {
    SRWLOCK lock;
    CONDITION_VARIABLE wake;  // the thread waits here for a caller, its next walk, or the stop
    int holders;              // the caller and the thread; the last to let go frees it
    bool stopping;
    ByteRing ring;
    char* largerRing;  // a larger ring the caller made, not yet in place; null when none
    int largerCapacity;
    int askedCapacity;  // the ring the caller asked for last: a larger one shrinks to it
    char* block;        // lent to be filled straight from the disk; null when none
    int blockLength;
    int blockHave;      // bytes of it filled
    bool writing;       // the thread reads into the ring or the block, outside the lock
    bool recalling;     // the block is to go back into the ring once the read is done
    int wanted;         // a take that found too few bytes asked for this many; 0 none
    bool waiting;       // the thread waits on `wake`: only then is it woken, each wake-up
                        // being a round trip to the system under Wine
    bool wholeFrames;   // the caller takes whole frames only: no bytes into the ring ahead
    bool borrowed;      // the caller reads from the thread's stream (FillHere)
    bool wokenWhileBorrowed;  // the thread was woken meanwhile: wake it once it is back
    int readyHere;      // bytes of the open file the caller may read itself (FillHere)
    int lastWalk;       // StreamReaderLastWalk
    int walkError;      // StreamReaderWalkError
    const FileSource* files;
    DriveFiles driveFiles;  // the files, for a reader made for a drive
    StreamReaderSource source;
    void* stream;  // the walk under way; null between walks
    PassPacer pacer;
};

namespace {

SRWLOCK threadsLock = SRWLOCK_INIT;
int liveThreads = 0;

void CountThread(int change) {
    AcquireSRWLockExclusive(&threadsLock);
    liveThreads += change;
    ReleaseSRWLockExclusive(&threadsLock);
}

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
const StreamReaderSource DriveSource = {DriveSourceCreate, DriveSourceReadPass, DriveSourceDestroy,
                                        DriveSourceReadyBytes, DriveSourceReadReady, DriveSourceProblem};

int Larger(int a, int b) {
    return a > b ? a : b;
}

int Smaller(int a, int b) {
    return a < b ? a : b;
}

void FreeReader(StreamReader* reader) {
    HeapFree(GetProcessHeap(), 0, reader->ring.bytes);
    HeapFree(GetProcessHeap(), 0, reader->largerRing);
    HeapFree(GetProcessHeap(), 0, reader->block);
    PassPacerFree(&reader->pacer);
    HeapFree(GetProcessHeap(), 0, reader);
}

// Lets go of the record; the last holder frees it. The thread may free it as soon as the
// lock is released, so the caller's side wakes it while it still holds the lock.
void LetGo(StreamReader* reader, bool stop) {
    AcquireSRWLockExclusive(&reader->lock);
    if (stop) {
        reader->stopping = true;
    }
    bool last = --reader->holders == 0;
    WakeAllConditionVariable(&reader->wake);  // the thread may be about to wait: always
    ReleaseSRWLockExclusive(&reader->lock);
    if (last) {
        FreeReader(reader);
    }
}

// Bytes of the thread's open file that the caller may read itself. By the thread, or by
// the caller while the stream is borrowed; under the lock.
int ReadyHereOf(const StreamReader* reader) {
    if (!reader->stream || reader->pacer.repeating || !reader->source.readyBytes || !reader->source.readReady) {
        return 0;
    }
    return reader->source.readyBytes(reader->stream);
}

// The thread waits for the caller (at most `ms`, or INFINITE). Under the lock.
void WaitForCaller(StreamReader* reader, DWORD ms) {
    if (!reader->borrowed) {
        reader->readyHere = ReadyHereOf(reader);
    }
    reader->waiting = true;
    SleepConditionVariableSRW(&reader->wake, &reader->lock, ms, 0);
    reader->waiting = false;
}

// The thread waits until its next walk is due, or the caller comes first.
void WaitForWalk(StreamReader* reader) {
    ULONGLONG now = GetTickCount64();
    ULONGLONG due = reader->pacer.nextWalkMs;
    ULONGLONG left = due > now ? due - now : 1;
    WaitForCaller(reader, left < 0x7ffffff0 ? (DWORD)left : 0x7ffffff0);
}

// Wakes the thread if it waits. Under the lock.
void Wake(StreamReader* reader) {
    if (reader->waiting) {
        WakeAllConditionVariable(&reader->wake);
    }
}

// Whether the thread should read into the ring now. Under the lock. It waits until a
// quarter of the ring (at most a read) is free, so that takes of a few rows a tick do not
// cost a wake-up and a read each, unless a take waits for more than the ring holds.
bool RingWantsBytes(const StreamReader* reader) {
    int free = reader->ring.capacity - reader->ring.filled;
    if (reader->wholeFrames) {
        return free > 0 && reader->ring.filled < reader->wanted;
    }
    int refill = Larger(1, Smaller(reader->ring.capacity / 4, (int)StreamReaderChunkBytes));
    return free > 0 && (free >= refill || reader->ring.filled < reader->wanted);
}

// The size a ring larger than the caller asks for shrinks to once its bytes allow: the
// asked size, or on the way there (a huge frame's bytes given back by a recall, shown a
// small frame at a time) twice the bytes it holds once they fill no more than a quarter
// of it, so that its memory comes back as they are shown.
int ShrunkCapacity(const StreamReader* reader) {
    return reader->ring.filled <= reader->askedCapacity ? reader->askedCapacity
                                                         : Larger(reader->askedCapacity, 2 * reader->ring.filled);
}

// True when the ring is to shrink now. Under the lock.
bool RingShrinks(const StreamReader* reader) {
    if (reader->largerRing || reader->recalling || reader->askedCapacity <= 0 ||
        reader->ring.capacity <= reader->askedCapacity) {
        return false;
    }
    return reader->ring.filled <= reader->askedCapacity || reader->ring.filled <= reader->ring.capacity / 4;
}

// A recalled block whose bytes do not fit the ring with those it holds: the ring grows.
bool RecallGrows(const StreamReader* reader) {
    return reader->recalling && !reader->writing &&
           reader->ring.filled + reader->blockHave > Larger(reader->ring.capacity, reader->largerCapacity);
}

// Makes the ring `capacity` bytes (the heap is asked outside the lock, which is held on
// entry and on return). False when the memory cannot be had now.
bool RemakeRing(StreamReader* reader, int capacity) {
    ReleaseSRWLockExclusive(&reader->lock);
    char* bytes = (char*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)capacity);
    AcquireSRWLockExclusive(&reader->lock);
    // Meanwhile the caller may have taken bytes or given some back.
    if (!bytes || reader->ring.filled > capacity) {
        ReleaseSRWLockExclusive(&reader->lock);
        HeapFree(GetProcessHeap(), 0, bytes);
        AcquireSRWLockExclusive(&reader->lock);
        return false;
    }
    char* old = ByteRingReplace(&reader->ring, bytes, capacity);
    ReleaseSRWLockExclusive(&reader->lock);
    HeapFree(GetProcessHeap(), 0, old);
    AcquireSRWLockExclusive(&reader->lock);
    return true;
}

// Puts the lent block's bytes back before the ring's and drops the block; false when
// they do not fit the ring. Under the lock; the block is given back to be freed outside.
bool ReturnBlock(StreamReader* reader, char** freed) {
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
void FreeOutside(StreamReader* reader, char* bytes) {
    ReleaseSRWLockExclusive(&reader->lock);
    HeapFree(GetProcessHeap(), 0, bytes);
    AcquireSRWLockExclusive(&reader->lock);
}

bool HasWork(const StreamReader* reader, ULONGLONG now) {
    return reader->stream || reader->pacer.repeating || PassPacerWalkDue(&reader->pacer, now);
}

// Waits until there is room and something to do now: a pass under way, a pass to repeat,
// or a walk that is due. Gives where to write and how much fits there: the free part of
// the ring after the filled one, or the rest of a lent block (`intoBlock`); false once
// the reader is stopped. Takes the lock and leaves it taken.
bool WaitForRoom(StreamReader* reader, char** space, int* free, bool* intoBlock) {
    AcquireSRWLockExclusive(&reader->lock);
    for (;;) {
        if (reader->borrowed) {  // first: the stream is closed when the thread stops
            reader->wokenWhileBorrowed = true;
            WaitForCaller(reader, INFINITE);
            continue;
        }
        if (reader->stopping) {
            return false;
        }
        if (reader->largerRing) {
            char* bytes = reader->largerRing;
            int capacity = reader->largerCapacity;
            reader->largerRing = nullptr;
            reader->largerCapacity = 0;
            FreeOutside(reader, ByteRingReplace(&reader->ring, bytes, capacity));
            continue;
        }
        char* freed = nullptr;
        if (reader->recalling && !reader->writing && ReturnBlock(reader, &freed)) {
            FreeOutside(reader, freed);
            continue;
        }
        if (RecallGrows(reader)) {
            if (!RemakeRing(reader, reader->ring.filled + reader->blockHave)) {
                WaitForCaller(reader, (DWORD)reader->pacer.pacing.retryPauseMs);
            }
            continue;
        }
        if (RingShrinks(reader) && RemakeRing(reader, ShrunkCapacity(reader))) {
            continue;
        }
        ULONGLONG now = GetTickCount64();
        if (reader->block && !reader->recalling) {
            // The ring's bytes come first, then the disk's straight into the block.
            int moved = Smaller(reader->ring.filled, reader->blockLength - reader->blockHave);
            ByteRingTake(&reader->ring, reader->block + reader->blockHave, moved);
            reader->blockHave += moved;
            if (reader->blockHave < reader->blockLength && HasWork(reader, now)) {
                *space = reader->block + reader->blockHave;
                *free = reader->blockLength - reader->blockHave;
                *intoBlock = true;
                break;
            }
            if (reader->blockHave < reader->blockLength) {
                WaitForWalk(reader);
            } else {
                WaitForCaller(reader, INFINITE);
            }
            continue;
        }
        if (!reader->block && RingWantsBytes(reader)) {
            if (HasWork(reader, now)) {
                *space = ByteRingFreePlace(&reader->ring, free);
                *free = Smaller(*free, StreamReaderChunkBytes);
                *intoBlock = false;
                break;
            }
            WaitForWalk(reader);
        } else {
            WaitForCaller(reader, INFINITE);
        }
    }
    reader->writing = true;
    reader->readyHere = 0;
    return true;
}

// Adds what was written at the place WaitForRoom gave, to the block or to the ring.
// Under the lock.
void Publish(StreamReader* reader, bool intoBlock, int count) {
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
// steadily. Under the lock.
void NoteWalk(StreamReader* reader, int state, int problem, bool passEnded) {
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
    char* space = nullptr;
    int free = 0;
    bool intoBlock = false;
    while (WaitForRoom(reader, &space, &free, &intoBlock)) {
        // The thread alone replaces the ring and drops a block; a caller takes a block
        // back only once it is full, so `space` stays good until Publish. Straight into a
        // block, reads go in one piece: a whole frame costs one platform read per file.
        ReleaseSRWLockExclusive(&reader->lock);
        ReadResult read = {0, 0, 0, false};
        if (reader->pacer.repeating) {
            read.count = PassPacerRepeat(&reader->pacer, space, free, GetTickCount64());
        } else {
            read = ReadFromWalk(reader, space, free);
        }
        AcquireSRWLockExclusive(&reader->lock);
        Publish(reader, intoBlock, read.count);
        if (read.state != 0 || read.problem != 0 || read.ended) {
            NoteWalk(reader, read.state, read.problem, read.ended);
        }
        reader->writing = false;
        // What the caller may read itself is known as soon as the read is done, so that
        // a step that finds the block just filled can tell at once.
        reader->readyHere = ReadyHereOf(reader);
        ReleaseSRWLockExclusive(&reader->lock);
    }
    ReleaseSRWLockExclusive(&reader->lock);
    reader->stream = reader->source.destroy(reader->stream);
    LetGo(reader, false);
    CountThread(-1);
    return 0;
}

// A reader not yet started; its files are the caller's to set.
StreamReader* MakeReader(int capacity, const PassPacing& pacing, const StreamReaderSource* source) {
    if (capacity < 1) {
        return nullptr;
    }
    StreamReader* reader = (StreamReader*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(StreamReader));
    if (!reader) {
        return nullptr;
    }
    InitializeSRWLock(&reader->lock);
    InitializeConditionVariable(&reader->wake);
    reader->source = source ? *source : DriveSource;
    reader->ring.bytes = (char*)HeapAlloc(GetProcessHeap(), 0, capacity);
    reader->ring.capacity = capacity;
    reader->askedCapacity = capacity;
    if (!reader->ring.bytes || !PassPacerInit(&reader->pacer, pacing)) {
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
    reader->holders = 2;
    CountThread(1);
    HANDLE thread = CreateThread(nullptr, 0, ReaderRun, reader, 0, nullptr);
    if (!thread) {
        CountThread(-1);
        FreeReader(reader);
        return nullptr;
    }
    CloseHandle(thread);  // the thread runs on and ends by itself
    return reader;
}

// A reader made for drive `drive` reads the drive's files.
StreamReader* StartOnDrive(StreamReader* reader, char drive) {
    if (reader) {
        DriveFilesInit(&reader->driveFiles, drive);
        reader->files = &reader->driveFiles.source;
    }
    return StartReader(reader);
}

const PassPacing kPacing = {StreamReaderRepeatPauseMs, StreamReaderRetryPauseMs,   StreamReaderWalkShare,
                                    StreamReaderLongestPauseMs, StreamReaderKeepBytes, StreamReaderCostlyKeepBytes};

// Fills `to` on the caller's thread with the ring's bytes and then with what the thread's
// open file holds in memory, up to `length`: the count taken. Unless all came, or when
// `lendAll`, `to` is then lent to the thread with them, to fill the rest. -1, with nothing
// taken, when fewer than `least` bytes are to be had this way, or the thread is reading,
// a block is lent already, or a larger ring is still to be put in place.
int FillHere(StreamReader* reader, char* to, int length, int least, bool lendAll) {
    AcquireSRWLockExclusive(&reader->lock);
    int ready = reader->borrowed ? 0 : reader->readyHere;
    int have = reader->ring.filled + ready;
    if (reader->stopping || reader->block || reader->largerRing || length > reader->ring.capacity || have < least ||
        have == 0) {
        ReleaseSRWLockExclusive(&reader->lock);
        return -1;
    }
    int got = Smaller(reader->ring.filled, length);
    ByteRingTake(&reader->ring, to, got);
    // readyHere is 0 while the thread reads: borrowing is only ever done while it waits.
    bool borrow = got < length && ready > 0;
    reader->borrowed = borrow;
    ReleaseSRWLockExclusive(&reader->lock);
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
    AcquireSRWLockExclusive(&reader->lock);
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
    if (lend || reader->wokenWhileBorrowed || RingShrinks(reader)) {
        reader->wokenWhileBorrowed = false;
        Wake(reader);
    }
    ReleaseSRWLockExclusive(&reader->lock);
    return got;
}

}  // namespace

StreamReader* StreamReaderCreateWith(char drive, int capacity, const PassPacing& pacing,
                                     const StreamReaderSource* source) {
    return StartOnDrive(MakeReader(capacity, pacing, source), drive);
}

StreamReader* StreamReaderCreateFrom(const FileSource* files, int capacity) {
    StreamReader* reader = files ? MakeReader(capacity, kPacing, nullptr) : nullptr;
    if (reader) {
        reader->files = files;
    }
    return StartReader(reader);
}

int StreamReaderLastWalk(StreamReader* reader) {
    if (!reader) {
        return 0;
    }
    AcquireSRWLockExclusive(&reader->lock);
    int state = reader->lastWalk;
    ReleaseSRWLockExclusive(&reader->lock);
    return state;
}

int StreamReaderWalkError(StreamReader* reader) {
    if (!reader) {
        return 0;
    }
    AcquireSRWLockExclusive(&reader->lock);
    int error = reader->walkError;
    ReleaseSRWLockExclusive(&reader->lock);
    return error;
}

int StreamReaderResize(StreamReader* reader, int capacity) {
    if (!reader || capacity < 1) {
        return 0;
    }
    AcquireSRWLockExclusive(&reader->lock);
    reader->askedCapacity = capacity;
    bool grows = capacity > Larger(reader->ring.capacity, reader->largerCapacity);
    if (!grows && RingShrinks(reader)) {
        Wake(reader);
    }
    ReleaseSRWLockExclusive(&reader->lock);
    if (!grows) {
        return 1;
    }
    // Only this thread asks for larger rings, so what it saw cannot have grown meanwhile.
    char* ring = (char*)HeapAlloc(GetProcessHeap(), 0, capacity);
    if (!ring) {
        return -1;
    }
    AcquireSRWLockExclusive(&reader->lock);
    char* old = reader->largerRing;
    reader->largerRing = ring;
    reader->largerCapacity = capacity;
    Wake(reader);
    ReleaseSRWLockExclusive(&reader->lock);
    HeapFree(GetProcessHeap(), 0, old);
    return 1;
}

void StreamReaderWant(StreamReader* reader, int length) {
    if (!reader) {
        return;
    }
    AcquireSRWLockExclusive(&reader->lock);
    if (reader->ring.filled < length) {
        reader->wanted = length;
        Wake(reader);
    }
    ReleaseSRWLockExclusive(&reader->lock);
}

int StreamReaderTake(StreamReader* reader, void* buffer, int length) {
    if (!reader) {
        return 0;
    }
    if (length <= 0) {
        return 1;
    }
    AcquireSRWLockExclusive(&reader->lock);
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
        if (RingWantsBytes(reader) || RingShrinks(reader)) {
            Wake(reader);
        }
    }
    ReleaseSRWLockExclusive(&reader->lock);
    return result;
}

int StreamReaderLend(StreamReader* reader, void* block, int length) {
    if (!reader) {
        return 0;
    }
    AcquireSRWLockExclusive(&reader->lock);
    int result = -1;
    if (!reader->block && block && length >= 1 && length <= Larger(reader->ring.capacity, reader->largerCapacity)) {
        reader->block = (char*)block;
        reader->blockLength = length;
        reader->blockHave = 0;
        Wake(reader);
        result = 1;
    }
    ReleaseSRWLockExclusive(&reader->lock);
    return result;
}

namespace {

// The lent block once full, with `next` lent in its place (or none when null).
void* TakeFull(StreamReader* reader, void* next) {
    AcquireSRWLockExclusive(&reader->lock);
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
    ReleaseSRWLockExclusive(&reader->lock);
    return full;
}

}  // namespace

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
    AcquireSRWLockExclusive(&reader->lock);
    reader->wholeFrames = on != 0;
    Wake(reader);
    ReleaseSRWLockExclusive(&reader->lock);
}

int StreamReaderReadyHere(StreamReader* reader) {
    if (!reader) {
        return 0;
    }
    AcquireSRWLockExclusive(&reader->lock);
    int ready = reader->ring.filled + (reader->borrowed ? 0 : reader->readyHere);
    ReleaseSRWLockExclusive(&reader->lock);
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
    AcquireSRWLockExclusive(&reader->lock);
    if (!reader->block) {
        ReleaseSRWLockExclusive(&reader->lock);
        return 0;
    }
    if (reader->writing || !ReturnBlock(reader, &freed)) {
        reader->recalling = true;  // the thread does it after its read
    }
    Wake(reader);
    ReleaseSRWLockExclusive(&reader->lock);
    HeapFree(GetProcessHeap(), 0, freed);
    return 1;
}

int StreamReaderReady(StreamReader* reader) {
    if (!reader) {
        return 0;
    }
    AcquireSRWLockExclusive(&reader->lock);
    int filled = reader->ring.filled;
    ReleaseSRWLockExclusive(&reader->lock);
    return filled;
}

StreamReader* StreamReaderDestroy(StreamReader* reader) {
    if (reader) {
        LetGo(reader, true);
    }
    return nullptr;
}

int StreamReaderThreads(void) {
    AcquireSRWLockExclusive(&threadsLock);
    int live = liveThreads;
    ReleaseSRWLockExclusive(&threadsLock);
    return live;
}
