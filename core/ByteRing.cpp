/*
 * Copies bytes in and out of a ring in up to two pieces, split at the end of the storage; a write
 * goes straight into ByteRingFreePlace's piece, then ByteRingAdd counts it.
 */
#include "core/ByteRing.h"

#include <string.h>

char* ByteRingFreePlace(const ByteRing* ring, int* length) {
    int end = ring->start + ring->filled;
    if (end >= ring->capacity) {
        // With capacity 10, start 7 and filled 5, 12 wraps to 2, leaving 5 free bytes before
        // `start`.
        end -= ring->capacity;
    }
    *length = ring->filled == ring->capacity ? 0 : end < ring->start ? ring->start - end : ring->capacity - end;
    return ring->bytes + end;
}

void ByteRingAdd(ByteRing* ring, int count) {
    ring->filled += count;
}

void ByteRingTake(ByteRing* ring, char* to, int count) {
    int first = count < ring->capacity - ring->start ? count : ring->capacity - ring->start;
    memcpy(to, ring->bytes + ring->start, first);
    memcpy(to + first, ring->bytes, count - first);
    ring->start += count;
    if (ring->start >= ring->capacity) {
        ring->start -= ring->capacity;
    }
    ring->filled -= count;
}

void ByteRingGiveBack(ByteRing* ring, const char* from, int count) {
    if (count <= 0) {
        return;
    }
    // Adding `capacity` keeps the remainder from going negative: start 2, count 5, capacity 10
    // gives 7.
    ring->start = (ring->start - count + ring->capacity) % ring->capacity;
    int first = count < ring->capacity - ring->start ? count : ring->capacity - ring->start;
    memcpy(ring->bytes + ring->start, from, first);
    memcpy(ring->bytes, from + first, count - first);
    ring->filled += count;
}

char* ByteRingReplace(ByteRing* ring, char* bytes, int capacity) {
    char* old = ring->bytes;
    // Saved first, since ByteRingTake brings `filled` down to 0.
    int filled = ring->filled;
    if (filled > 0) {
        ByteRingTake(ring, bytes, filled);
    }
    ring->bytes = bytes;
    ring->capacity = capacity;
    ring->start = 0;
    ring->filled = filled;
    return old;
}
