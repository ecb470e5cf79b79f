// The reader's thread and the record it shares with the caller.
//
// The ring of `capacity` bytes, with the part ready to be taken marked #:
//
//   0            start               start + filled          capacity
//   |....free....|######## filled ########|.......free.......|
//
// and once the filled part runs past the end and on from 0:
//
//   0                 start + filled - capacity    start          capacity
//   |##### filled #####|............free............|### filled ###|
//
// The thread reads into the free part just after the filled one and then adds what it
// read to `filled`; a take copies from `start` and moves it on. A larger ring is made by
// the caller (`spare`) and put in place by the thread between two of its reads, with the
// filled part copied to its start.
#include "core/StreamReader.h"

#include "core/DriveStream.h"
#include "platform/Platform.h"

#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

using Clock = std::chrono::steady_clock;

namespace {

// What the thread knows of the pass under way.
struct ReaderWork {
    void* stream;         // null between walks
    bool repeating;       // giving the kept pass again from memory
    int passLength;       // bytes of the pass kept so far (or of the pass being repeated)
    bool passKept;        // every byte of the pass so far is in `pass`
    int unitLength;       // the kept pass end to end, as many times as fit a chunk
    int repeatAt;         // where in that unit the next byte is
    Clock::time_point walkStart;
    Clock::time_point nextWalk;  // not before this may the drive be walked again
};

}  // namespace

struct StreamReader {
    // Shared by the caller's thread and the reader's thread, under `lock`.
    std::mutex lock;
    std::condition_variable wake;  // the thread waits here for room, its next walk, or the stop
    int holders;                   // the caller and the thread; the last to let go frees it
    bool stopping;
    char* ring;
    int capacity;
    int start;   // offset of the first byte ready
    int filled;  // bytes ready
    char* spare;  // a larger ring asked for, not yet in place; null when none
    int spareCapacity;
    char* block;  // lent to be filled straight from the disk; null when none
    int blockLength;
    int blockHave;     // bytes of it filled
    bool writing;      // the thread is reading into the block, outside the mutex
    bool recalling;    // the block is to go back into the ring once the read is done
    int wanted;        // a take that found too few bytes asked for this many; 0 none
    bool sleeping;     // the thread waits on `wake`: only then is it woken, each wake-up
                       // being a round trip to the system under Wine
    bool wholeFrames;  // the caller takes whole frames only: no bytes into the ring ahead
    // The caller reads from the thread's stream (StreamReaderFillReady): the thread waits
    // and touches neither `work` nor the stream until it is back.
    bool borrowed;
    bool wokenBorrowed;  // the thread woke while the stream was borrowed: wake it after
    int readyRoom;     // between the thread's reads: bytes of its open file that the
                       // caller may read without waiting; 0 while it reads
    // -1 when the last walk could not start or failed (the drive or folder cannot be
    // read now), 1 once one gave bytes, 0 before either.
    int lastWalk;
    // The system's code for why the last walk could not start, or for what the walk had
    // to leave out, until a walk starts or a pass ends without either; 0 none.
    int walkError;
    // Set at creation, read-only afterwards.
    char drive;
    const FileSource* files;  // the files to read instead of the drive's, or null
    StreamReaderPacing pacing;
    StreamReaderSource source;
    // The thread's alone (the caller's while `borrowed`).
    char* pass;  // the current pass's bytes while they fit in pacing.keepBytes
    ReaderWork work;
};

namespace {

std::atomic<int> liveThreads{0};

void* DriveSourceCreate(char drive, const FileSource* files, int* error) {
    if (files) {
        return DriveStreamCreateFrom(files, error);
    }
    DriveStream* stream = DriveStreamCreate(drive);
    *error = stream ? 0 : FileSourceNoReason;
    return stream;
}
int DriveSourceReadPass(void* stream, void* buffer, int length, int* delivered) {
    return DriveStreamReadPass((DriveStream*)stream, buffer, length, delivered);
}
void* DriveSourceDestroy(void* stream) {
    return DriveStreamDestroy((DriveStream*)stream);
}
int DriveSourceReadyRoom(const void* stream) {
    return DriveStreamReadyRoom((const DriveStream*)stream);
}
int DriveSourceReadReady(void* stream, void* buffer, int length) {
    return DriveStreamReadReady((DriveStream*)stream, buffer, length);
}
int DriveSourceProblem(const void* stream) {
    return DriveStreamProblem((const DriveStream*)stream);
}
const StreamReaderSource DriveSource = {DriveSourceCreate, DriveSourceReadPass, DriveSourceDestroy,
                                        DriveSourceReadyRoom, DriveSourceReadReady, DriveSourceProblem};


void FreeReader(StreamReader* reader) {
    HeapFree(GetProcessHeap(), 0, reader->ring);
    HeapFree(GetProcessHeap(), 0, reader->spare);
    HeapFree(GetProcessHeap(), 0, reader->block);
    HeapFree(GetProcessHeap(), 0, reader->pass);
    reader->~StreamReader();
    HeapFree(GetProcessHeap(), 0, reader);
}

// Lets go of the record; the last holder frees it. The thread may free it as soon as the
// mutex is released, so the caller's side notifies while it still holds it.
void LetGo(StreamReader* reader, bool stop) {
    bool last;
    {
        std::lock_guard<std::mutex> held(reader->lock);
        if (stop) {
            reader->stopping = true;
        }
        last = --reader->holders == 0;
        reader->wake.notify_all();  // the thread may be about to wait: always
    }
    if (last) {
        FreeReader(reader);
    }
}

// The pause after a walk that began at `walkStart`: at least `leastMs`, and long enough
// that walking takes no more than one part in walkShare + 1 of the time.
Clock::time_point NextWalk(const StreamReaderPacing& pacing, int leastMs, Clock::time_point walkStart) {
    Clock::time_point now = Clock::now();
    long long walkMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - walkStart).count();
    long long pauseMs = std::min<long long>(walkMs * pacing.walkShare, pacing.longestPauseMs);
    pauseMs = std::max<long long>(pauseMs, leastMs);
    return now + std::chrono::milliseconds(pauseMs);
}

// Puts a larger ring asked for in place, the ready bytes at its start. Under the mutex;
// the old ring is given back for the caller of this to free outside it.
char* InstallSpare(StreamReader* reader) {
    char* old = reader->ring;
    int first = std::min(reader->filled, reader->capacity - reader->start);
    memcpy(reader->spare, reader->ring + reader->start, first);
    memcpy(reader->spare + first, reader->ring, reader->filled - first);
    reader->ring = reader->spare;
    reader->capacity = reader->spareCapacity;
    reader->start = 0;
    reader->spare = nullptr;
    reader->spareCapacity = 0;
    return old;
}

// Copies `count` ready bytes from the head of the ring to `to` and takes them. Under the
// mutex.
void TakeFromRing(StreamReader* reader, char* to, int count) {
    int first = std::min(count, reader->capacity - reader->start);
    memcpy(to, reader->ring + reader->start, first);
    memcpy(to + first, reader->ring, count - first);
    reader->start += count;
    if (reader->start >= reader->capacity) {
        reader->start -= reader->capacity;
    }
    reader->filled -= count;
}

// Puts the lent block's bytes back before the ring's and drops the block; false when they
// do not fit yet (a larger ring is still to be put in place). Under the mutex; the block
// is given back for the caller of this to free outside it.
bool ReturnBlock(StreamReader* reader, char** freed) {
    int count = reader->blockHave;
    if (reader->filled + count > reader->capacity) {
        return false;
    }
    reader->start = (reader->start - count + reader->capacity) % reader->capacity;
    int first = std::min(count, reader->capacity - reader->start);
    memcpy(reader->ring + reader->start, reader->block, first);
    memcpy(reader->ring, reader->block + first, count - first);
    reader->filled += count;
    *freed = reader->block;
    reader->block = nullptr;
    reader->blockLength = reader->blockHave = 0;
    reader->recalling = false;
    return true;
}

// Bytes of the thread's open file that the caller may read itself. Under the mutex, by the
// thread, or by the caller while the thread waits.
int ReadyRoomOf(const StreamReader* reader) {
    const ReaderWork& work = reader->work;
    if (!work.stream || work.repeating || !reader->source.readyRoom || !reader->source.readReady) {
        return 0;
    }
    return reader->source.readyRoom(work.stream);
}

// The thread waits for a caller (until `until`, if given). Under the mutex.
void Sleep(StreamReader* reader, std::unique_lock<std::mutex>& held, const Clock::time_point* until) {
    if (!reader->borrowed) {
        reader->readyRoom = ReadyRoomOf(reader);
    }
    reader->sleeping = true;
    if (until) {
        reader->wake.wait_until(held, *until);
    } else {
        reader->wake.wait(held);
    }
    reader->sleeping = false;
}

// Wakes the thread if it waits. Under the mutex.
void Wake(StreamReader* reader) {
    if (reader->sleeping) {
        reader->wake.notify_all();
    }
}

// Whether the thread should read into the ring now. Under the mutex. It waits until a
// quarter of the ring (at most a chunk) is free, so that takes of a few rows a tick do not
// cost a wake-up and a read each, unless a take waits for more than the ring holds.
bool RingWantsBytes(const StreamReader* reader) {
    int free = reader->capacity - reader->filled;
    if (reader->wholeFrames) {
        return free > 0 && reader->filled < reader->wanted;
    }
    int refill = std::max(1, std::min(reader->capacity / 4, (int)StreamReaderChunkBytes));
    return free > 0 && (free >= refill || reader->filled < reader->wanted);
}

// Waits until the ring has room and the thread has something to do now: a pass under way,
// a pass to repeat, or a walk that is due. Gives where to write and how much fits there:
// the free part of the ring after the filled one, or the rest of a lent block; false once
// the reader is stopped.
bool WaitForRoom(StreamReader* reader, char** space, int* room) {
    const ReaderWork& work = reader->work;
    std::unique_lock<std::mutex> held(reader->lock);
    for (;;) {
        if (reader->borrowed) {  // first: the stream is closed when the thread stops
            reader->wokenBorrowed = true;
            Sleep(reader, held, nullptr);
            continue;
        }
        if (reader->stopping) {
            return false;
        }
        char* freed = nullptr;
        if (reader->spare) {
            freed = InstallSpare(reader);
        } else if (reader->recalling && ReturnBlock(reader, &freed)) {
        }
        if (freed) {
            held.unlock();
            HeapFree(GetProcessHeap(), 0, freed);
            held.lock();
            continue;
        }
        if (reader->block) {
            // The ring's bytes come first, then the disk's straight into the block.
            int moved = std::min(reader->filled, reader->blockLength - reader->blockHave);
            TakeFromRing(reader, reader->block + reader->blockHave, moved);
            reader->blockHave += moved;
            if (reader->blockHave < reader->blockLength &&
                (work.stream || work.repeating || Clock::now() >= work.nextWalk)) {
                *space = reader->block + reader->blockHave;
                *room = reader->blockLength - reader->blockHave;
                reader->writing = true;
                reader->readyRoom = 0;
                return true;
            }
            if (reader->blockHave < reader->blockLength) {
                Sleep(reader, held, &work.nextWalk);
            } else {
                Sleep(reader, held, nullptr);
            }
            continue;
        }
        if (RingWantsBytes(reader)) {
            if (work.stream || work.repeating || Clock::now() >= work.nextWalk) {
                break;
            }
            Sleep(reader, held, &work.nextWalk);
        } else {
            Sleep(reader, held, nullptr);
        }
    }
    int end = reader->start + reader->filled;
    if (end >= reader->capacity) {
        end -= reader->capacity;
    }
    *space = reader->ring + end;
    *room = end < reader->start ? reader->start - end : reader->capacity - end;
    reader->readyRoom = 0;
    return true;
}

// Adds what was written at the place WaitForRoom gave: to the block or to the ring.
void Publish(StreamReader* reader, int count) {
    std::lock_guard<std::mutex> held(reader->lock);
    if (reader->writing) {
        reader->blockHave += count;
    } else {
        reader->filled += count;
    }
}

// Copies the kept pass end to end until it is a chunk long (or the copy is full), so that
// a drive of a few bytes is given in pieces of a useful size. Returns the unit's length.
int RepeatUnit(char* pass, int passLength, int keepBytes) {
    int want = std::min(keepBytes, std::max<int>(passLength, StreamReaderChunkBytes));
    int unit = std::max(1, want / passLength) * passLength;
    for (int have = passLength; have < unit;) {
        int count = std::min(have, unit - have);
        memcpy(pass + have, pass, count);
        have += count;
    }
    return unit;
}

// Gives bytes of the kept pass. Once the next walk is due it stops at the end of a pass,
// where the walk takes over, so that the stream stays whole passes end to end.
void Repeat(StreamReader* reader, ReaderWork* work, char* space, int room) {
    bool due = Clock::now() >= work->nextWalk;
    int inPass = work->repeatAt % work->passLength;
    if (due && inPass == 0) {
        work->repeating = false;
        return;
    }
    int count = std::min(room, work->unitLength - work->repeatAt);
    if (due) {
        count = std::min(count, work->passLength - inPass);
    }
    memcpy(space, reader->pass + work->repeatAt, count);
    work->repeatAt = (work->repeatAt + count) % work->unitLength;
    Publish(reader, count);
}

void Keep(StreamReader* reader, ReaderWork* work, const char* bytes, int count) {
    if (work->passKept && count <= reader->pacing.keepBytes - work->passLength) {
        memcpy(reader->pass + work->passLength, bytes, count);
        work->passLength += count;
    } else {
        work->passKept = false;
    }
}

void StartPass(ReaderWork* work, Clock::time_point start) {
    work->walkStart = start;
    work->passLength = 0;
    work->passKept = true;
}

// A pass ended (result 0) or failed (result < 0).
void EndPass(StreamReader* reader, ReaderWork* work, int result) {
    bool gaveBytes = work->passLength > 0 || !work->passKept;
    if (result == 0 && work->passKept && work->passLength > 0) {
        work->stream = reader->source.destroy(work->stream);
        work->unitLength = RepeatUnit(reader->pass, work->passLength, reader->pacing.keepBytes);
        work->repeatAt = 0;
        work->repeating = true;
        work->nextWalk = NextWalk(reader->pacing, reader->pacing.repeatPauseMs, work->walkStart);
    } else if (result < 0 || !gaveBytes) {
        work->stream = reader->source.destroy(work->stream);
        work->nextWalk = NextWalk(reader->pacing, reader->pacing.retryPauseMs, work->walkStart);
    } else {
        // Too large to keep: it gave more than keepBytes, and the stream starts the next
        // pass at its next read.
        StartPass(work, Clock::now());
    }
}

// Tells the caller how the walk goes: `state` as lastWalk (0 leaves it). A problem is
// told at once; it is taken back only by a pass that ends with nothing left out, or by
// bytes after a walk that could not start or failed (the drive or folder is back), so
// that a pass that leaves out the same part every time is told steadily.
void NoteWalk(StreamReader* reader, int state, int problem, bool passEnded) {
    std::lock_guard<std::mutex> held(reader->lock);
    if (problem != 0) {
        reader->walkError = problem;
    } else if (passEnded || (state > 0 && reader->lastWalk < 0)) {
        reader->walkError = 0;
    }
    if (state != 0) {
        reader->lastWalk = state;
    }
}

// What the open stream had to leave out so far (0 when it cannot tell).
int StreamProblem(const StreamReader* reader, const ReaderWork* work) {
    return work->stream && reader->source.problem ? reader->source.problem(work->stream) : 0;
}

void Walk(StreamReader* reader, ReaderWork* work, char* space, int room) {
    if (!work->stream) {
        Clock::time_point start = Clock::now();
        int error = 0;
        work->stream = reader->source.create(reader->drive, reader->files, &error);
        if (!work->stream) {
            NoteWalk(reader, -1, error, false);
            work->nextWalk = NextWalk(reader->pacing, reader->pacing.retryPauseMs, start);
            return;
        }
        StartPass(work, start);
    }
    int delivered = 0;
    int result = reader->source.readPass(work->stream, space, room, &delivered);
    // Asked before EndPass, which may destroy the stream.
    int problem = StreamProblem(reader, work);
    if (delivered > 0 || result <= 0 || problem != 0) {
        NoteWalk(reader, delivered > 0 ? 1 : result < 0 ? -1 : 0, problem, result == 0);
    }
    if (delivered > 0) {
        Keep(reader, work, space, delivered);
        Publish(reader, delivered);
    }
    if (result <= 0) {
        EndPass(reader, work, result);
    }
}

void ReaderRun(StreamReader* reader) {
    ReaderWork& work = reader->work;
    work.nextWalk = Clock::now();
    char* space = nullptr;
    int room = 0;
    while (WaitForRoom(reader, &space, &room)) {
        // The thread alone replaces the ring and drops a block; a caller takes a block
        // back only once it is full, so `space` stays good until Publish. Straight into a
        // block, reads go in one piece: a whole frame costs one platform read per file.
        // (`writing` is set by this thread alone.)
        if (!reader->writing) {
            room = std::min<int>(room, StreamReaderChunkBytes);
        }
        if (work.repeating) {
            Repeat(reader, &work, space, room);
        } else {
            Walk(reader, &work, space, room);
        }
        // What the caller may read itself is known as soon as the read is done, so that
        // a step that finds the block just filled can tell at once.
        std::lock_guard<std::mutex> held(reader->lock);
        reader->writing = false;
        reader->readyRoom = ReadyRoomOf(reader);
    }
    work.stream = reader->source.destroy(work.stream);
    LetGo(reader, false);
    liveThreads.fetch_sub(1);
}

}  // namespace

namespace {

StreamReader* CreateReader(char drive, const FileSource* files, int capacity, const StreamReaderPacing& pacing,
                           const StreamReaderSource* source) {
    if (capacity < 1 || pacing.keepBytes < 1) {
        return nullptr;
    }
    void* memory = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(StreamReader));
    if (!memory) {
        return nullptr;
    }
    StreamReader* reader = new (memory) StreamReader();
    reader->drive = drive;
    reader->files = files;
    reader->capacity = capacity;
    reader->pacing = pacing;
    reader->source = source ? *source : DriveSource;
    reader->ring = (char*)HeapAlloc(GetProcessHeap(), 0, capacity);
    reader->pass = (char*)HeapAlloc(GetProcessHeap(), 0, pacing.keepBytes);
    if (!reader->ring || !reader->pass) {
        FreeReader(reader);
        return nullptr;
    }
    reader->holders = 2;
    liveThreads.fetch_add(1);
    try {
        std::thread(ReaderRun, reader).detach();
    } catch (...) {
        liveThreads.fetch_sub(1);
        FreeReader(reader);
        return nullptr;
    }
    return reader;
}

const StreamReaderPacing kPacing = {StreamReaderRepeatPauseMs, StreamReaderRetryPauseMs, StreamReaderWalkShare,
                                    StreamReaderLongestPauseMs, StreamReaderKeepBytes};

}  // namespace

StreamReader* StreamReaderCreateWith(char drive, int capacity, const StreamReaderPacing& pacing,
                                     const StreamReaderSource* source) {
    return CreateReader(drive, nullptr, capacity, pacing, source);
}

StreamReader* StreamReaderCreate(char drive, int capacity) {
    return CreateReader(drive, nullptr, capacity, kPacing, nullptr);
}

StreamReader* StreamReaderCreateFrom(const FileSource* files, int capacity) {
    return files ? CreateReader(0, files, capacity, kPacing, nullptr) : nullptr;
}

int StreamReaderLastWalk(StreamReader* reader) {
    if (!reader) {
        return 0;
    }
    std::lock_guard<std::mutex> held(reader->lock);
    return reader->lastWalk;
}

int StreamReaderWalkError(StreamReader* reader) {
    if (!reader) {
        return 0;
    }
    std::lock_guard<std::mutex> held(reader->lock);
    return reader->walkError;
}

int StreamReaderReserve(StreamReader* reader, int capacity) {
    if (!reader) {
        return 0;
    }
    {
        std::lock_guard<std::mutex> held(reader->lock);
        if (capacity <= std::max(reader->capacity, reader->spareCapacity)) {
            return 1;
        }
    }
    // Only this thread asks for larger rings, so what it saw cannot have grown meanwhile.
    char* ring = (char*)HeapAlloc(GetProcessHeap(), 0, capacity);
    if (!ring) {
        return -1;
    }
    char* old;
    {
        std::lock_guard<std::mutex> held(reader->lock);
        old = reader->spare;
        reader->spare = ring;
        reader->spareCapacity = capacity;
        Wake(reader);
    }
    HeapFree(GetProcessHeap(), 0, old);
    return 1;
}

void StreamReaderWant(StreamReader* reader, int length) {
    if (!reader) {
        return;
    }
    std::lock_guard<std::mutex> held(reader->lock);
    if (reader->filled < length) {
        reader->wanted = length;
        Wake(reader);
    }
}

int StreamReaderTake(StreamReader* reader, void* buffer, int length) {
    if (!reader) {
        return 0;
    }
    if (length <= 0) {
        return 1;
    }
    std::lock_guard<std::mutex> held(reader->lock);
    if (length > std::max(reader->capacity, reader->spareCapacity)) {
        return -1;
    }
    if (reader->filled < length) {
        reader->wanted = length;
        Wake(reader);
        return 0;
    }
    TakeFromRing(reader, (char*)buffer, length);
    reader->wanted = 0;
    if (RingWantsBytes(reader)) {
        Wake(reader);
    }
    return 1;
}

int StreamReaderLend(StreamReader* reader, void* block, int length) {
    if (!reader) {
        return 0;
    }
    std::lock_guard<std::mutex> held(reader->lock);
    if (reader->block || !block || length < 1 || length > std::max(reader->capacity, reader->spareCapacity)) {
        return -1;
    }
    reader->block = (char*)block;
    reader->blockLength = length;
    reader->blockHave = 0;
    Wake(reader);
    return 1;
}

void* StreamReaderTakeLent(StreamReader* reader) {
    if (!reader) {
        return nullptr;
    }
    std::lock_guard<std::mutex> held(reader->lock);
    if (!reader->block || reader->recalling || reader->blockHave < reader->blockLength) {
        return nullptr;
    }
    void* block = reader->block;
    reader->block = nullptr;
    reader->blockLength = reader->blockHave = 0;
    Wake(reader);
    return block;
}

void* StreamReaderTradeLent(StreamReader* reader, void* next) {
    if (!reader || !next) {
        return nullptr;
    }
    std::lock_guard<std::mutex> held(reader->lock);
    if (!reader->block || reader->recalling || reader->blockHave < reader->blockLength) {
        return nullptr;
    }
    void* block = reader->block;
    reader->block = (char*)next;
    reader->blockHave = 0;
    Wake(reader);
    return block;
}

void StreamReaderWholeFrames(StreamReader* reader, int on) {
    if (!reader) {
        return;
    }
    std::lock_guard<std::mutex> held(reader->lock);
    reader->wholeFrames = on != 0;
    Wake(reader);
}

int StreamReaderReadyRoom(StreamReader* reader) {
    if (!reader) {
        return 0;
    }
    std::lock_guard<std::mutex> held(reader->lock);
    return reader->filled + (reader->borrowed ? 0 : reader->readyRoom);
}

namespace {

// Fills `to` on the caller's thread with the ring's bytes and then with what the thread's
// open file holds in memory, up to `length`: the count taken. Unless all came, or when
// `lendAll`, `to` is then lent to the thread with them, to fill the rest. -1, with nothing
// taken, when fewer than `least` bytes are to be had this way, or the thread is reading,
// a block is lent already, or a larger ring is still to be put in place.
int FillHere(StreamReader* reader, char* to, int length, int least, bool lendAll) {
    int got;
    bool borrow;
    {
        std::lock_guard<std::mutex> held(reader->lock);
        int ready = reader->borrowed ? 0 : reader->readyRoom;
        int room = reader->filled + ready;
        if (reader->stopping || reader->block || reader->spare || length > reader->capacity || room < least ||
            room == 0) {
            return -1;
        }
        got = std::min(reader->filled, length);
        TakeFromRing(reader, to, got);
        borrow = got < length && ready > 0;
        reader->borrowed = borrow;
    }
    if (borrow) {
        // The thread waits until the stream is back, so its stream and pass copy are this
        // thread's meanwhile; the bytes read go into the pass copy as the thread's would.
        ReaderWork* work = &reader->work;
        while (got < length) {
            int count = reader->source.readReady(work->stream, to + got, length - got);
            if (count <= 0) {
                break;
            }
            Keep(reader, work, to + got, count);
            got += count;
        }
    }
    std::lock_guard<std::mutex> held(reader->lock);
    reader->borrowed = false;
    reader->readyRoom = ReadyRoomOf(reader);
    reader->wanted = 0;
    bool lend = got < length || lendAll;
    if (lend) {
        // The ring was taken empty, so the block's bytes come first and the thread's
        // next read follows them.
        reader->block = to;
        reader->blockLength = length;
        reader->blockHave = got;
    }
    // Nothing new for the thread to do unless it has a block to fill or was woken
    // meanwhile (to stop, to put a larger ring in place, ...): each wake-up costs a switch
    // of threads, every frame.
    if (lend || reader->wokenBorrowed) {
        reader->wokenBorrowed = false;
        Wake(reader);
    }
    return got;
}

}  // namespace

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
    {
        std::lock_guard<std::mutex> held(reader->lock);
        if (!reader->block) {
            return 0;
        }
        if (reader->writing || !ReturnBlock(reader, &freed)) {
            reader->recalling = true;  // the thread does it after its read
        }
        Wake(reader);
    }
    HeapFree(GetProcessHeap(), 0, freed);
    return 1;
}

int StreamReaderReady(StreamReader* reader) {
    if (!reader) {
        return 0;
    }
    std::lock_guard<std::mutex> held(reader->lock);
    return reader->filled;
}

StreamReader* StreamReaderDestroy(StreamReader* reader) {
    if (reader) {
        LetGo(reader, true);
    }
    return nullptr;
}

int StreamReaderThreads(void) {
    return liveThreads.load();
}
