// The reader's ring rules over plain counts, no thread: when the thread reads ahead into
// the ring and how much, when a ring grown for a large frame gives its memory back and
// how far, and how large a ring must grow for a recalled block's bytes.
#include "core/RingRules.h"
#include "core/StreamReader.h"

#include <gtest/gtest.h>

namespace {

const int kChunk = StreamReaderChunkBytes;

TEST(RingRules, TheThreadReadsAheadOnceAQuarterIsFreeOrATakeWaits) {
    struct Case {
        int line;
        int capacity, filled, wanted;
        bool wholeFrames;
        bool wants;
    } cases[] = {
        {__LINE__, 100, 100, 0, false, false},    // full
        {__LINE__, 100, 100, 200, false, false},  // full, however much a take waits for
        {__LINE__, 100, 76, 0, false, false},     // 24 free: less than a quarter
        {__LINE__, 100, 75, 0, false, true},      // a quarter free
        {__LINE__, 100, 90, 95, false, true},     // a take waits for more than is there
        {__LINE__, 100, 90, 90, false, false},    // ...and for no more than is there
        {__LINE__, 3, 2, 0, false, true},         // a ring of less than 4: any free byte
        {__LINE__, 1 << 20, (1 << 20) - kChunk + 1, 0, false, false},  // a quarter, but at most a read
        {__LINE__, 1 << 20, (1 << 20) - kChunk, 0, false, true},
        {__LINE__, 100, 0, 0, true, false},   // whole frames: nothing ahead of them
        {__LINE__, 100, 10, 20, true, true},  // ...but what a waiting take asks for
        {__LINE__, 100, 20, 20, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.wants, RingWantsBytes(c.capacity, c.filled, c.wanted, c.wholeFrames));
    }
    EXPECT_EQ(10, RingReadLength(10));
    EXPECT_EQ(kChunk, RingReadLength(kChunk + 1));
}

TEST(RingRules, ALargerRingShrinksOnceItsBytesAllow) {
    struct Case {
        int line;
        int capacity, filled, asked;
        bool shrinks;
        int to;  // when it shrinks
    } cases[] = {
        {__LINE__, 100, 0, 100, false, 0},   // already the asked size
        {__LINE__, 100, 0, 200, false, 0},   // smaller than asked: it grows another way
        {__LINE__, 100, 0, 0, false, 0},     // nothing asked
        {__LINE__, 1000, 100, 100, true, 100},   // its bytes fit the asked size
        {__LINE__, 1000, 40, 100, true, 100},
        {__LINE__, 1000, 250, 100, true, 500},   // a quarter full: halfway, twice its bytes
        {__LINE__, 1000, 251, 100, false, 0},    // more: it stays
        {__LINE__, 1000, 101, 100, true, 202},   // just past the asked size
        {__LINE__, 4000, 1000, 100, true, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.shrinks, RingShrinks(c.capacity, c.filled, c.asked));
        if (c.shrinks) {
            EXPECT_EQ(c.to, RingShrunkCapacity(c.filled, c.asked));
            EXPECT_GE(c.to, c.filled) << "the bytes it holds would not fit";
        }
    }
}

TEST(RingRules, ARecalledBlockGrowsTheRingOnlyWhereItsBytesDoNotFit) {
    struct Case {
        int line;
        int capacity, largerCapacity, filled, returned;
        int grows;  // 0: they fit
    } cases[] = {
        {__LINE__, 100, 0, 50, 50, 0},       // exactly fits
        {__LINE__, 100, 0, 50, 51, 101},     // one byte more: the ring holds them all
        {__LINE__, 100, 0, 0, 300, 300},
        {__LINE__, 100, 200, 50, 100, 0},    // a larger ring on its way holds them
        {__LINE__, 100, 200, 150, 100, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.grows, RingRecallCapacity(c.capacity, c.largerCapacity, c.filled, c.returned));
    }
}

}  // namespace
