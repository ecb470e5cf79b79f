// The reader's record, shared by its two sides: the thread's loop (StreamReaderThread.cpp)
// and the caller's calls (StreamReader.cpp), and what both do with it under its lock
// (StreamReaderRecord.cpp). The ring (ByteRing.h), its size rules (RingRules.h) and the
// pacing of the walks (PassPacer.h) are plain records and functions; these three files
// alone know threads.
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
//   ring's filled bytes           both                     under `lock` (a take copies
//                                                          them out, the thread into a
//                                                          block or a new ring)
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
#pragma once

#include "core/ByteRing.h"
#include "core/PassPacer.h"
#include "core/StreamReader.h"
#include "core/ThreadLock.h"
#include "platform/Platform.h"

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
    const FileSource* files;    // set at creation
    StreamReaderSource source;  // set at creation
    // The thread's, and the caller's while `borrowed` (the thread then waits): no lock.
    void* stream;  // the walk under way; null between walks
    PassPacer pacer;
};

// Frees the record and what it owns: only once no other thread can reach it (the last
// holder, or a reader whose thread never started), so its fields need no lock.
void ReaderFree(StreamReader* reader) NO_THREAD_SAFETY_ANALYSIS;
// Lets go of the record; the last holder frees it. The thread may free it as soon as the
// lock is released, so the caller's side wakes it while it still holds the lock.
void ReaderLetGo(StreamReader* reader, bool stop) EXCLUDES(reader->lock);
// Bytes of the thread's open file that the caller may read itself. By the thread, or by
// the caller while the stream is borrowed; under the lock, which says who that is.
int ReaderReadyHere(const StreamReader* reader) REQUIRES(reader->lock);
// Wakes the thread if it waits.
void ReaderWake(StreamReader* reader) REQUIRES(reader->lock);
// Whether the thread should read into the ring now (RingWantsBytes).
bool ReaderWantsBytes(const StreamReader* reader) REQUIRES(reader->lock);
// True when the ring is to shrink now (RingShrinks): never while a larger one waits to
// go in place or a recalled block's bytes wait to go back.
bool ReaderShrinkDue(const StreamReader* reader) REQUIRES(reader->lock);
// Puts the lent block's bytes back before the ring's and drops the block; false when
// they do not fit the ring. The block is given back to be freed outside the lock.
bool ReaderReturnBlock(StreamReader* reader, char** freed) REQUIRES(reader->lock);
// Starts the reader's thread: the reader, or null (and the reader freed) when no thread
// can be had.
StreamReader* ReaderStart(StreamReader* reader);
