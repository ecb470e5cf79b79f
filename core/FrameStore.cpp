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

DriveStream* FrameStoreStep(FrameStore* store, DriveStream* stream, int rows) {
    // A step moves the picture only with a stream and bits (a failed read has moved it
    // too); the rows that come in are the stream's, so fewer top rows stay white.
    if (!stream || !store->bits) {
        return stream;
    }
    // The rows that drop out at the top take the new bytes; those still white are made
    // white in memory first, so that a read that fails part way leaves them as before.
    int dropping = ScrollStepRows(rows, store->height);
    FillTopRowsWhite(store, dropping < store->whiteRows ? dropping : store->whiteRows);
    stream = ScrollFrameBits(stream, store->bits, store->width, store->height, rows, &store->base);
    int moved = ScrollStepRows(rows, store->height);
    store->whiteRows = store->whiteRows > moved ? store->whiteRows - moved : 0;
    return stream;
}

void FrameStoreUnroll(FrameStore* store) {
    if (!store->bits) {
        return;
    }
    FillTopRowsWhite(store, store->whiteRows);
    UnrollFrameRing(store->bits, store->width, store->height, &store->base);
}
