// The bytes read ahead of the caller, in the stream's order, in a ring of fixed size. No
// threads: the reader (StreamReaderRecord.h) guards it.
//
//   0            start               start + filled          capacity
//   |....free....|######## filled ########|.......free.......|
//
// and once the filled part runs past the end and on from 0:
//
//   0                 start + filled - capacity    start          capacity
//   |##### filled #####|............free............|### filled ###|
//
// Bytes are added just after the filled part and taken from `start`; bytes given back go
// just before `start`, so they are taken first.
#pragma once

struct ByteRing {
    char* bytes;   // HeapAlloc'd, `capacity` bytes; null for an empty ring of 0
    int capacity;
    int start;     // offset of the first filled byte
    int filled;    // bytes held
};

// Where the next bytes go: the free part just after the filled one, in one piece (its
// size through `length`; 0 when the ring is full).
char* ByteRingFreePlace(const ByteRing* ring, int* length);
// Counts `count` bytes written at ByteRingFreePlace as filled.
void ByteRingAdd(ByteRing* ring, int count);
// Copies the first `count` filled bytes (at most `filled`) to `to` and takes them.
void ByteRingTake(ByteRing* ring, char* to, int count);
// Puts `count` bytes (at most the free space) back before the filled ones.
void ByteRingGiveBack(ByteRing* ring, const char* from, int count);
// Moves the filled bytes into `bytes`, a block of `capacity` (at least `filled`) that
// becomes the ring's, at its start; returns the old block, for the caller to free.
char* ByteRingReplace(ByteRing* ring, char* bytes, int capacity);
