// The frame store stepped from the drive's reader, as the saver steps it, against plain
// frame bits stepped by the core's scroll from the same drive's stream: after every step,
// across several turns of the ring, its rows read from the top are the plain picture's
// byte for byte, for strips of one row up to the whole frame; the white rows count down as
// the stream's rows come in; unrolled it is the plain picture, white rows and all; and a
// step whose strip is not ready, or that has no reader or no bits, changes nothing.
#include "core/FrameBits.h"
#include "core/FrameStore.h"
#include "core/ScrollFrameBits.h"
#include "core/StreamReader.h"
#include "platform/testing/TestDrive.h"
#include "tests/stream/ReaderTaking.h"
#include "tests/stream/TestReader.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// Far more than the largest strip here: a take never waits for room in the ring.
const int kReaderBytes = 4096;

// Two files of distinct bytes, so that every row of every pass differs from its
// neighbours.
void MakeDrive() {
    ASSERT_TRUE(TestDriveReset('T'));
    std::string a;
    std::string b;
    for (int i = 0; i < 3001; i++) a += (char)(i * 7 + i / 256);
    for (int i = 0; i < 1999; i++) b += (char)(255 - i * 3);
    ASSERT_TRUE(TestWriteFile("T:\\a", a));
    ASSERT_TRUE(TestWriteFile("T:\\b", b));
}

// The plain bottom-up picture and the store, row by row from the top, below the white
// rows (which the store does not hold in memory).
void ExpectSamePicture(const std::vector<BYTE>& plain, const FrameStore& store) {
    int stride = RowStride(store.width, 4);
    for (int top = store.whiteRows; top < store.height; top++) {
        ASSERT_EQ(0, memcmp(&plain[(size_t)(store.height - 1 - top) * stride],
                            FrameStoreRowFromTop(&store, top), stride))
            << "row " << top << " from the top";
    }
}

// Takes a step as ticks do while the reader catches up: the rows moved, or 0 after
// `timeoutMs`. Every take that finds the strip not ready must leave the store as it was.
int TakeWhenReady(FrameStore* store, StreamReader* reader, int rows, int timeoutMs = 5000) {
    const FrameStore was = *store;
    std::vector<BYTE> before(store->bits, store->bits + ImageSize(store->width, store->height, 4));
    double until = NowMs() + timeoutMs;
    for (;;) {
        int moved = FrameStoreTake(store, reader, rows);
        if (moved != 0) return moved;
        EXPECT_EQ(was.base, store->base);
        EXPECT_EQ(was.whiteRows, store->whiteRows);
        EXPECT_EQ(was.bits, store->bits);
        EXPECT_EQ(0, memcmp(before.data(), store->bits, before.size())) << "a waiting take changed the picture";
        if (NowMs() > until) return 0;
        SleepMs(1);
    }
}

}  // namespace

TEST(FrameStore, EveryStepGivesThePlainPicture) {
    MakeDrive();
    struct Case {
        int line;
        int width;
        int height;
        int rows;
    } cases[] = {
        {__LINE__, 5, 9, 1},     // odd width: a padding byte a row
        {__LINE__, 5, 9, 2},
        {__LINE__, 3, 10, 4},    // the strip does not divide the height: it wraps round
        {__LINE__, 4, 9, 8},     // height - 1
        {__LINE__, 4, 9, 9},     // the whole frame
        {__LINE__, 4, 9, 10000},
        {__LINE__, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        DriveStream* plainStream = DriveStreamCreate('T');
        StreamReader* reader = StreamReaderCreateWith('T', kReaderBytes, QuickPacing(), nullptr);
        ASSERT_TRUE(plainStream && reader);
        std::vector<BYTE> plain((size_t)ImageSize(c.width, c.height, 4), 0xFF);
        FrameStore store = {};
        ASSERT_EQ(1, FrameStoreCreate(&store, c.width, c.height));
        EXPECT_EQ(c.height, store.whiteRows);
        ExpectSamePicture(plain, store);
        // Enough steps to go round the ring several times.
        int moved = 0;
        for (int step = 0; step < 6 * c.height + 3; step++) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            plainStream = ScrollFrameBits(plainStream, plain.data(), c.width, c.height, c.rows);
            ASSERT_TRUE(plainStream);
            ASSERT_EQ(ScrollStepRows(c.rows, c.height), TakeWhenReady(&store, reader, c.rows));
            ExpectSamePicture(plain, store);
            moved += ScrollStepRows(c.rows, c.height);
            EXPECT_EQ(moved < c.height ? c.height - moved : 0, store.whiteRows);
        }
        FrameStoreUnroll(&store);
        EXPECT_EQ(0, store.base);
        EXPECT_EQ(0, memcmp(plain.data(), store.bits, plain.size()));
        FrameStoreFree(&store);
        EXPECT_EQ(nullptr, store.bits);
        DriveStreamDestroy(plainStream);
        StreamReaderDestroy(reader);
        // The drive is made again only once no reader walks it.
        ASSERT_TRUE(WaitForReaderThreads());
    }
}

TEST(FrameStore, UnrolledWhileWhiteRowsRemainTheyAreWhite) {
    // A capture soon after the start: the rows the stream has not reached are white in
    // the bits, whatever the block held before.
    MakeDrive();
    for (int steps : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << steps << " steps");
        DriveStream* plainStream = DriveStreamCreate('T');
        StreamReader* reader = StreamReaderCreateWith('T', kReaderBytes, QuickPacing(), nullptr);
        ASSERT_TRUE(plainStream && reader);
        std::vector<BYTE> plain((size_t)ImageSize(5, 9, 4), 0xFF);
        FrameStore store = {};
        ASSERT_EQ(1, FrameStoreCreate(&store, 5, 9));
        memset(store.bits, 0x5A, plain.size());
        for (int step = 0; step < steps; step++) {
            plainStream = ScrollFrameBits(plainStream, plain.data(), 5, 9, 2);
            ASSERT_EQ(2, TakeWhenReady(&store, reader, 2));
        }
        FrameStoreUnroll(&store);
        EXPECT_EQ(0, memcmp(plain.data(), store.bits, plain.size()));
        FrameStoreFree(&store);
        DriveStreamDestroy(plainStream);
        StreamReaderDestroy(reader);
        // The drive is made again only once no reader walks it.
        ASSERT_TRUE(WaitForReaderThreads());
    }
}

TEST(FrameStore, AStepWithoutItsStripReaderOrBitsChangesNothing) {
    // An empty drive: the reader never has a strip ready, and the picture waits, white.
    ASSERT_TRUE(TestDriveReset('T'));
    StreamReader* reader = StreamReaderCreateWith('T', kReaderBytes, QuickPacing(), nullptr);
    ASSERT_TRUE(reader != nullptr);
    FrameStore store = {};
    ASSERT_EQ(1, FrameStoreCreate(&store, 7, 8));
    memset(store.bits, 0x5A, (size_t)ImageSize(7, 8, 4));
    EXPECT_EQ(0, TakeWhenReady(&store, reader, 3, 100));
    EXPECT_EQ(8, store.whiteRows);
    // Without a reader a step changes nothing either.
    EXPECT_EQ(0, TakeWhenReady(&store, nullptr, 3, 0));
    FrameStoreFree(&store);
    // An empty store steps nothing, and one of no size has no bits.
    EXPECT_EQ(0, FrameStoreTake(&store, reader, 3));
    EXPECT_EQ(0, store.base);
    EXPECT_EQ(0, FrameStoreCreate(&store, 0, 5));
    EXPECT_EQ(nullptr, store.bits);
    StreamReaderDestroy(reader);
    ASSERT_TRUE(WaitForReaderThreads());
}
