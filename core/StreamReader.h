// The drive's byte stream read on a thread of its own, so that a drive that stalls (a
// network share that stops answering, a disk spinning up) never holds the thread that
// shows the picture and answers input.
//
// The reader's thread creates the DriveStream itself (its first open may stall too) and
// keeps the next bytes of the stream ready in a ring, in the stream's exact order. The
// one caller takes whole pieces: a take copies exactly `length` bytes or nothing, and
// never waits for the disk. Only one thread may take.
//
// Memory: the record, the ring of `capacity` bytes (StreamReaderResize grows it at once
// and shrinks it once the bytes ready fit), and the copy of a pass that is kept
// (PassPacer.h). The thread reads ahead until the ring is full, so at most `capacity`
// bytes are ready; its reads into the ring are at most StreamReaderChunkBytes each.
//
// Passes are paced (PassPacer.h): a pass small enough, or costly enough to walk for what
// it gives, is given again from memory between walks; a pass that gives no bytes (no
// drive, no medium, only empty files, a folder that cannot be listed) or whose walk fails
// is tried again at a slow pace; when the drive comes back, its bytes come up without a
// restart.
//
// Threads: the ring (ByteRing.h) and the pacer are plain records; which thread may touch
// which field of the reader, under which lock, is said in StreamReaderRecord.h, and a
// clang build checks the lock's part of it (ThreadAnnotations.h). In short:
// the caller and the thread share the ring's counts, the lent block, the flags and the
// walk's state under one lock that is never held across a call that may wait for the
// disk; the ring's bytes change hands under it (the thread writes the free part, the
// caller reads the filled part and gives a recalled block's bytes back into the free part
// while the thread does not write). The stream and the pacer are the thread's, except
// while the caller borrows them in StreamReaderFillReady or StreamReaderLendReady: only
// while the thread waits between two reads, and the thread waits on until they are back.
//
// Ending: StreamReaderDestroy never waits for the thread. The record lives until both
// the caller and the thread have let go of it, so a thread blocked in a read finds it
// when the read returns, and then closes its stream and ends. The process may end at any
// time: the thread owns nothing that must be flushed; what it reads of the caller's (the
// FileSource and what that points at) must stay until the process ends.
//
// Results follow the system's rule; a null reader gives 0 and does nothing.
#pragma once

#include "core/FileSource.h"
#include "core/PassPacer.h"
#include "core/StreamReaderSource.h"

enum {
    StreamReaderRepeatPauseMs = 1000,    // least time between two walks of a small drive
    StreamReaderRetryPauseMs = 2000,     // least time between tries of a drive with no bytes
    StreamReaderWalkShare = 4,           // pauses last at least this many times the walk
    StreamReaderLongestPauseMs = 60000,  // ...but no longer than this
    StreamReaderKeepBytes = 256 * 1024,  // a pass always given again from memory
    StreamReaderCostlyKeepBytes = 16 * 1024 * 1024,  // ...and one that costs much to walk
    StreamReaderChunkBytes = 64 * 1024,  // the most the thread reads between two looks
};

struct StreamReader;

// A reader over the files of `files` (a drive's through DriveFiles.h, the Linux program's
// folder) with a ring of `capacity` bytes (at least 1). Returns at once; the thread opens
// the files. Null when memory or a thread cannot be had. `files`, and what it walks, must
// outlive the reader's thread (see Ending above), and are walked on that thread alone.
// Its walks are paced by `pacing` (null: the pauses above) and read through `source`
// (null: StreamReaderDriveSource), which benchmarks and tests give to shorten the pauses
// or to stand in for the files.
StreamReader* StreamReaderCreateFrom(const FileSource* files, int capacity, const PassPacing* pacing = nullptr,
                                     const StreamReaderSource* source = nullptr);
// How the last walk went: -1 when it could not start or failed (the drive or folder
// cannot be read now; the reader tries again at its slow pace), 1 once one gave bytes,
// 0 before either (and for a null reader).
int StreamReaderLastWalk(StreamReader* reader);
// Why the drive or folder cannot be read now, or what of it the walk has to leave out (a
// folder that could not be opened for want of descriptors, a listing that failed): the
// system's code (FileSource), or FileSourceNothingToShow for a walk that found no byte;
// told as soon as it is met and kept until a pass ends with nothing left out or the bytes
// come again; 0 when none (and for a null reader).
int StreamReaderWalkError(StreamReader* reader);
// Asks for a ring of `capacity` bytes. A larger one is made at once and put in place by
// the thread before its next read (a take of that many meanwhile waits, returning 0): 1,
// or -1 when the memory cannot be had (the ring stays as it is). A smaller one takes the
// ring's place once the bytes ready fit it, so that memory a larger frame needed is
// given back: 1.
int StreamReaderResize(StreamReader* reader, int capacity);
// Copies the next `length` bytes of the stream into buffer: 1 when they were all ready
// (0 or less bytes: 1 at once); 0 when fewer are ready, nothing copied, nothing taken;
// -1 when `length` is more than the ring will ever hold.
int StreamReaderTake(StreamReader* reader, void* buffer, int length);
// Bytes ready to be taken now (in the ring; a lent block's are not counted).
int StreamReaderReady(StreamReader* reader);
// Tells the thread that a take of `length` bytes waits: it reads on until they are ready.
// (It otherwise lets a quarter of the ring empty before it reads again, so that takes of
// a few bytes do not each cost it a wake-up and a read.) A failed take says the same.
void StreamReaderWant(StreamReader* reader, int length);

// Whole blocks read straight from the disk, with no copy: a caller that replaces all of
// its picture at every step lends the reader a heap block (HeapAlloc) to fill with the
// next `length` bytes, and takes it back full. While a block is lent the ring gets no new
// bytes (those it held go first into the block), so takes of the ring wait. The reader
// owns a lent block (and frees it when it ends) until it is taken back.
// Lends `block`: 1; -1 when a block is lent already or `length` is more than the ring
// holds (the caller keeps its block).
int StreamReaderLend(StreamReader* reader, void* block, int length);
// The lent block once it holds all its bytes (the caller owns it again), else null.
void* StreamReaderTakeLent(StreamReader* reader);
// The same, with `next` lent in its place at once (of the same length), so that the
// thread goes on straight into it: the full block, or null (and `next` not lent).
void* StreamReaderTradeLent(StreamReader* reader, void* next);
// Whole frames read by the caller's own thread where the disk need not be waited for: a
// thread that has just read a frame's bytes hands them to the next one through memory
// that the first has in its caches no more, and on a frame of megabytes, 200 times a
// second, that costs as much again as the read. So between the thread's reads, with a
// file open whose rest the system holds in memory (FileSource::readReady), the caller may
// read on in that file itself, with the calls below.
//
// Tells the reader that the caller takes only whole frames (lent blocks, or
// StreamReaderFillReady), so the thread reads nothing into the ring ahead of them; 0
// turns that off.
void StreamReaderWholeFrames(StreamReader* reader, int on);
// Bytes the caller may take now without waiting: those of the ring, and the rest of the
// open file when the files can tell what is in memory and the thread is between two
// reads (none of the file's while it reads).
int StreamReaderReadyHere(StreamReader* reader);
// Fills `block` with the next `length` bytes of the stream, taken from the ring and read
// on the caller's thread from the open file, only as far as they come without waiting
// for the disk: 1 when all came (the block is the caller's); 0 when only part came: the
// block is then lent with them (StreamReaderLend), for the thread to read the rest; -1
// when the ring and the open file do not hold them or the thread reads now: nothing
// taken, the block still the caller's.
int StreamReaderFillReady(StreamReader* reader, void* block, int length);
// StreamReaderLend, but the block first takes here what the ring and the open file hold
// in memory, so that a frame across the end of a file leaves the thread only the part
// after it.
int StreamReaderLendReady(StreamReader* reader, void* block, int length);
// Gives up the lent block: its bytes go back to the head of the ring, in order, and the
// reader frees it (at once, or after a read into it that is under way). 1; 0 when none.
int StreamReaderRecall(StreamReader* reader);
// Stops the reader without waiting for its thread; returns null.
StreamReader* StreamReaderDestroy(StreamReader* reader);
