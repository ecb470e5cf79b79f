// The frame store against plain frame bits stepped by the core's scroll: after every
// step, across several turns of the ring, its rows read from the top are the plain
// picture's byte for byte, for strips of one row up to the whole frame; the white rows
// count down as the stream's rows come in; unrolled it is the plain picture, white rows
// and all; and a failed read ends both alike.
#include "core/FrameBits.h"
#include "core/FrameStore.h"
#include "core/ScrollFrameBits.h"
#include "platform/testing/TestDrive.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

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
        {__LINE__, 3, 10, 4},    // the strip does not divide the height
        {__LINE__, 4, 9, 8},     // height - 1
        {__LINE__, 4, 9, 9},     // the whole frame
        {__LINE__, 4, 9, 10000},
        {__LINE__, 1, 1, 1},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        DriveStream* plainStream = DriveStreamCreate('T');
        DriveStream* storeStream = DriveStreamCreate('T');
        ASSERT_TRUE(plainStream && storeStream);
        std::vector<BYTE> plain((size_t)ImageSize(c.width, c.height, 4), 0xFF);
        FrameStore store = {};
        ASSERT_EQ(1, FrameStoreCreate(&store, c.width, c.height));
        EXPECT_EQ(c.height, store.whiteRows);
        ExpectSamePicture(plain, store);
        // Enough steps to go round the ring several times.
        int moved = 0;
        for (int step = 0; step < 6 * c.height + 3; step++) {
            plainStream = ScrollFrameBits(plainStream, plain.data(), c.width, c.height, c.rows);
            storeStream = FrameStoreStep(&store, storeStream, c.rows);
            ASSERT_TRUE(plainStream && storeStream);
            SCOPED_TRACE(testing::Message() << "step " << step);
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
        DriveStreamDestroy(storeStream);
    }
}

TEST(FrameStore, UnrolledWhileWhiteRowsRemainTheyAreWhite) {
    // A capture soon after the start: the rows the stream has not reached are white in
    // the bits, whatever the block held before.
    MakeDrive();
    for (int steps : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << steps << " steps");
        DriveStream* plainStream = DriveStreamCreate('T');
        DriveStream* storeStream = DriveStreamCreate('T');
        ASSERT_TRUE(plainStream && storeStream);
        std::vector<BYTE> plain((size_t)ImageSize(5, 9, 4), 0xFF);
        FrameStore store = {};
        ASSERT_EQ(1, FrameStoreCreate(&store, 5, 9));
        memset(store.bits, 0x5A, plain.size());
        for (int step = 0; step < steps; step++) {
            plainStream = ScrollFrameBits(plainStream, plain.data(), 5, 9, 2);
            storeStream = FrameStoreStep(&store, storeStream, 2);
        }
        FrameStoreUnroll(&store);
        EXPECT_EQ(0, memcmp(plain.data(), store.bits, plain.size()));
        FrameStoreFree(&store);
        DriveStreamDestroy(plainStream);
        DriveStreamDestroy(storeStream);
    }
}

TEST(FrameStore, AFailedReadEndsTheStreamAtTheSameStep) {
    // The drive empties after the first open: the next pass cannot start, and the read
    // that needs it fails.
#if defined(_WIN32)
    GTEST_SKIP() << "Windows deletes no file that a stream holds open";
#endif
    std::vector<BYTE> plain((size_t)ImageSize(7, 8, 4), 0xFF);
    MakeDrive();
    DriveStream* plainStream = DriveStreamCreate('T');
    ASSERT_TRUE(TestDriveReset('T'));
    int plainEnd = -1;
    for (int step = 0; step < 1000 && plainEnd < 0; step++) {
        if (!(plainStream = ScrollFrameBits(plainStream, plain.data(), 7, 8, 3))) plainEnd = step;
    }
    FrameStore store = {};
    ASSERT_EQ(1, FrameStoreCreate(&store, 7, 8));
    MakeDrive();
    DriveStream* storeStream = DriveStreamCreate('T');
    ASSERT_TRUE(TestDriveReset('T'));
    int storeEnd = -1;
    for (int step = 0; step < 1000 && storeEnd < 0; step++) {
        if (!(storeStream = FrameStoreStep(&store, storeStream, 3))) storeEnd = step;
    }
    EXPECT_GE(plainEnd, 1);
    EXPECT_EQ(plainEnd, storeEnd);
    // Without a stream a step changes nothing.
    std::vector<BYTE> before(store.bits, store.bits + plain.size());
    EXPECT_EQ(nullptr, FrameStoreStep(&store, nullptr, 3));
    EXPECT_EQ(0, memcmp(before.data(), store.bits, before.size()));
    FrameStoreFree(&store);
    // An empty store steps nothing either, and one of no size has no bits.
    EXPECT_EQ(nullptr, FrameStoreStep(&store, nullptr, 3));
    EXPECT_EQ(0, FrameStoreCreate(&store, 0, 5));
    EXPECT_EQ(nullptr, store.bits);
}
