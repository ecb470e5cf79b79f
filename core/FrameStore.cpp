#include "core/FrameStore.h"

#include "core/FrameBits.h"
#include "core/ScrollFrameBits.h"

#include <string.h>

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
    memset(store->bits, 0xFF, (size_t)ImageSize(width, height, 4));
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

DriveStream* FrameStoreStep(FrameStore* store, DriveStream* stream, int rows) {
    // A step moves the picture only with a stream and bits (a failed read has moved it
    // too); the rows that come in are the stream's, so fewer top rows stay white.
    if (!stream || !store->bits) {
        return stream;
    }
    stream = ScrollFrameBits(stream, store->bits, store->width, store->height, rows, &store->base);
    int moved = ScrollStepRows(rows, store->height);
    store->whiteRows = store->whiteRows > moved ? store->whiteRows - moved : 0;
    return stream;
}

void FrameStoreUnroll(FrameStore* store) {
    UnrollFrameRing(store->bits, store->width, store->height, &store->base);
}
