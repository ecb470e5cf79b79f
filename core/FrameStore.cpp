#include "core/FrameStore.h"

#include "core/FrameBits.h"
#include "core/ScrollFrameBits.h"

#include <string.h>

namespace {

// The top `count` rows of the picture, white in memory: the rows that the store keeps
// white without holding them (see whiteRows).
void FillTopRowsWhite(FrameStore* store, int count) {
    int stride = RowStride(store->width, 4);
    for (int top = 0; top < count; top++) {
        memset((BYTE*)FrameStoreRowFromTop(store, top), 0xFF, (size_t)stride);
    }
}

}  // namespace

int FrameStoreCreate(FrameStore* store, int width, int height) {
    FrameStoreFree(store);
    if (width < 1 || height < 1) {
        return 0;
    }
    store->bits = AllocImage(width, height, 4);
    if (!store->bits) {
        return 0;
    }
    store->width = width;
    store->height = height;
    // Not filled: a frame of megabytes written white at the start is most of the time to
    // the first picture, and every front end paints the white rows as white.
    store->whiteRows = height;
    return 1;
}

void FrameStoreFree(FrameStore* store) {
    FreeImage(store->bits);
    *store = FrameStore{};
}

const BYTE* FrameStoreRowFromTop(const FrameStore* store, int top) {
    int row = FrameRingRow(store->base, store->height - 1 - top, store->height);
    return store->bits + (size_t)row * RowStride(store->width, 4);
}

int FrameStoreTake(FrameStore* store, StreamReader* reader, int rows) {
    if (!reader || !store->bits) {
        return 0;
    }
    int stride = RowStride(store->width, 4);
    int moved = ScrollStepRows(rows, store->height);
    // The one taker: what is ready now can only grow until it takes, so both pieces of
    // a strip that wraps round the ring are there once the whole strip is.
    if (StreamReaderReady(reader) < stride * moved) {
        StreamReaderWant(reader, stride * moved);
        return 0;
    }
    // The same places as ScrollFrameBits's ring step: the new rows go just below the
    // base, the first bytes at the new base, and wrap past the last memory row.
    int base = ((store->base - moved) % store->height + store->height) % store->height;
    int first = moved < store->height - base ? moved : store->height - base;
    if (StreamReaderTake(reader, store->bits + (size_t)base * stride, stride * first) < 1 ||
        StreamReaderTake(reader, store->bits, stride * (moved - first)) < 1) {
        return 0;  // cannot be: both were ready
    }
    store->base = base;
    store->whiteRows = store->whiteRows > moved ? store->whiteRows - moved : 0;
    return moved;
}

BYTE* FrameStoreSwapBits(FrameStore* store, BYTE* full) {
    BYTE* old = store->bits;
    store->bits = full;
    store->base = 0;
    store->whiteRows = 0;
    return old;
}

void FrameStoreUnroll(FrameStore* store) {
    if (!store->bits) {
        return;
    }
    FillTopRowsWhite(store, store->whiteRows);
    UnrollFrameRing(store->bits, store->width, store->height, &store->base);
}
