// The scroll of the frame bits in memory, over a real stream on a test drive. The same
// source runs natively and under Wine.
#include "core/FrameBits.h"
#include "platform/testing/TestDrive.h"
#include "core/ScrollFrameBits.h"
#include "core/DriveStream.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// Bytes that differ from row to row and from one pass over the file to the next offset.
std::string StreamBytes(size_t size) {
    std::string bytes(size, '\0');
    unsigned state = 12345;
    for (size_t i = 0; i < size; i++) {
        state = state * 1103515245u + 12345u;
        bytes[i] = (char)(state >> 16);
    }
    return bytes;
}

const size_t kFileSize = 64 * 1024;

class ScrollFrameBitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TestDriveReset('T'));
        data = StreamBytes(kFileSize);
        ASSERT_TRUE(TestWriteFile("T:\\frames.bin", data));
    }
    void TearDown() override { DriveStreamDestroy(stream); }
    std::string data;
    DriveStream* stream = nullptr;
};

// What a memory row should hold after the steps: stream row n (from 1, stride bytes each,
// in stream order) or, for negative values, initial memory row -n-1.
void ExpectRows(const std::vector<BYTE>& bits, int stride, const std::string& data,
                const std::vector<int>& rows, int line) {
    const testing::ScopedTrace row(__FILE__, line, "");
    for (size_t r = 0; r < rows.size(); r++) {
        std::string want;
        if (rows[r] > 0) {
            want = data.substr((size_t)(rows[r] - 1) * stride, stride);
        } else {
            want.assign(stride, (char)(0xF0 - rows[r] - 1));
        }
        EXPECT_EQ(0, memcmp(want.data(), &bits[r * stride], stride))
            << "memory row " << r << " should hold " << rows[r];
    }
}

TEST_F(ScrollFrameBitsTest, MovesRowsUpAndFillsTheBottomInStreamOrder) {
    struct Case {
        int line;
        int rows;
        int width, height, steps;
        std::vector<int> memoryRows;  // from memory row 0, the bottom row on the screen
    } cases[] = {
        // Rows 1: the screen reads in stream order from top to bottom.
        {__LINE__, 1, 3, 4, 2, {2, 1, -1, -2}},
        {__LINE__, 1, 3, 4, 4, {4, 3, 2, 1}},
        // Rows 2: screen rows from the top show stream rows 2, 1, 4, 3.
        {__LINE__, 2, 2, 4, 2, {3, 4, 1, 2}},
        {__LINE__, 3, 5, 5, 1, {1, 2, 3, -1, -2}},
        // A whole frame per step, for Rows equal to the height and far beyond it.
        {__LINE__, 4, 3, 4, 1, {1, 2, 3, 4}},
        {__LINE__, 10000, 3, 4, 2, {5, 6, 7, 8}},
        // Width 1: 3 pixel bytes and 1 padding byte a row, all four from the stream.
        {__LINE__, 1, 1, 3, 3, {3, 2, 1}},
        {__LINE__, 2, 1, 3, 2, {3, 4, 1}},
        // A Rows below 1 is taken as 1 and never moves rows from beyond the frame.
        {__LINE__, 0, 3, 3, 1, {1, -1, -2}},
        {__LINE__, -5, 3, 3, 2, {2, 1, -1}},
    };
    // Each case twice: plain frame bits, and a ring of rows unrolled after the steps,
    // which must hold the same picture.
    for (const Case& c : cases) {
        for (bool ring : {false, true}) {
            const testing::ScopedTrace row(__FILE__, c.line, ring ? "as a ring" : "plain");
            stream = DriveStreamDestroy(stream);
            stream = DriveStreamCreate('T');
            ASSERT_TRUE(stream != nullptr);
            int stride = RowStride(c.width, 4);
            std::vector<BYTE> bits((size_t)stride * c.height);
            for (int r = 0; r < c.height; r++) memset(&bits[(size_t)r * stride], 0xF0 + r, stride);
            int base = 0;
            for (int s = 0; s < c.steps; s++) {
                ASSERT_EQ(stream, ScrollFrameBits(stream, bits.data(), c.width, c.height, c.rows,
                                                  ring ? &base : nullptr));
            }
            UnrollFrameRing(bits.data(), c.width, c.height, &base);
            EXPECT_EQ(0, base);
            ExpectRows(bits, stride, data, c.memoryRows, c.line);
        }
    }
}

TEST_F(ScrollFrameBitsTest, ARingOfRowsHoldsThePlainPictureAfterEveryStep) {
    // Rows that do not divide the height, so that new rows wrap past the last memory row
    // and are read in two pieces; a row of the ring read through FrameRingRow is the plain
    // bits' row.
    struct Case {
        int line;
        int rows, width, height;
    } cases[] = {
        {__LINE__, 3, 5, 7},
        {__LINE__, 5, 2, 7},
        {__LINE__, 6, 1, 7},
        {__LINE__, 1, 3, 2},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        DriveStream* plainStream = DriveStreamCreate('T');
        DriveStream* ringStream = DriveStreamCreate('T');
        ASSERT_TRUE(plainStream && ringStream);
        int stride = RowStride(c.width, 4);
        std::vector<BYTE> plain((size_t)stride * c.height, 0xFF), ring = plain;
        int base = 0;
        for (int step = 1; step <= 3 * c.height; step++) {
            ASSERT_EQ(plainStream, ScrollFrameBits(plainStream, plain.data(), c.width, c.height, c.rows));
            ASSERT_EQ(ringStream, ScrollFrameBits(ringStream, ring.data(), c.width, c.height, c.rows, &base));
            for (int r = 0; r < c.height; r++) {
                ASSERT_EQ(0, memcmp(&plain[(size_t)r * stride],
                                    &ring[(size_t)FrameRingRow(base, r, c.height) * stride], stride))
                    << "step " << step << ", picture row " << r << " (base " << base << ")";
            }
        }
        std::vector<BYTE> unrolled = ring;
        UnrollFrameRing(unrolled.data(), c.width, c.height, &base);
        EXPECT_EQ(plain, unrolled);
        DriveStreamDestroy(plainStream);
        DriveStreamDestroy(ringStream);
    }
}

TEST_F(ScrollFrameBitsTest, NullStreamOrBitsChangeNothing) {
    stream = DriveStreamCreate('T');
    ASSERT_TRUE(stream != nullptr);
    std::vector<BYTE> bits(12 * 4, 0xAB);
    const std::vector<BYTE> before = bits;
    EXPECT_EQ(nullptr, ScrollFrameBits(nullptr, bits.data(), 3, 4, 1));
    EXPECT_EQ(before, bits);
    EXPECT_EQ(stream, ScrollFrameBits(stream, nullptr, 3, 4, 1));
    // Nothing was read: the next step still gets the stream's first row.
    ASSERT_EQ(stream, ScrollFrameBits(stream, bits.data(), 3, 4, 1));
    EXPECT_EQ(0, memcmp(data.data(), bits.data(), 12));
}

TEST_F(ScrollFrameBitsTest, FailedReadDestroysTheStream) {
    // One row of width 3 is all the drive holds; once it is gone no new pass can start.
    ASSERT_TRUE(TestDriveReset('T'));
    ASSERT_TRUE(TestWriteFile("T:\\row.bin", data.substr(0, 12)));
    stream = DriveStreamCreate('T');
    ASSERT_TRUE(stream != nullptr);
    if (!TestDeleteFile("T:\\row.bin")) {
        GTEST_SKIP() << "the platform keeps an open file from being deleted";
    }
    std::vector<BYTE> bits(12 * 4);
    for (int r = 0; r < 4; r++) memset(&bits[r * 12], 0xF0 + r, 12);
    // The first step still gets its row from the open file; the second needs a new pass.
    ASSERT_EQ(stream, ScrollFrameBits(stream, bits.data(), 3, 4, 1));
    // The stream is destroyed inside (a leak would show natively); the caller holds null.
    stream = ScrollFrameBits(stream, bits.data(), 3, 4, 1);
    EXPECT_EQ(nullptr, stream);
    // The rows had already moved up when the read failed.
    EXPECT_EQ(0, memcmp(data.data(), &bits[12], 12));
    EXPECT_EQ(0xF0, bits[24]);
    EXPECT_EQ(0xF1, bits[36]);
    const std::vector<BYTE> after = bits;
    EXPECT_EQ(nullptr, ScrollFrameBits(stream, bits.data(), 3, 4, 1));
    EXPECT_EQ(after, bits);
}

}  // namespace
