/*
 * Checks the layout arithmetic of uncompressed bitmaps: padded row length, image size, the info
 * header with its palette counts, and the allocation of a pixel block. The expected numbers are
 * written out in tables instead of being computed, so an error in the formulas cannot hide in the
 * test as well.
 */
#include "core/FrameBits.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

TEST(FrameBits, RowStrideAndImageSize) {
    // Pixels take 3 bytes and the row is rounded up to a multiple of align: width 5 is 15 bytes,
    // which gives 16 for align 4 or 8 and stays 15 for align 1.
    struct Case {
        int line;
        int width, height, align;
        int stride, size;
    } cases[] = {
        {__LINE__, 0, 1, 4, 0, 0},
        {__LINE__, 1, 1, 4, 4, 4},
        {__LINE__, 2, 2, 4, 8, 16},
        {__LINE__, 3, 1, 4, 12, 12},
        {__LINE__, 4, 1, 4, 12, 12},
        {__LINE__, 5, 2, 4, 16, 32},
        {__LINE__, 7, 3, 4, 24, 72},
        {__LINE__, 10, 5, 4, 32, 160},
        {__LINE__, 1024, 768, 4, 3072, 3072 * 768},
        {__LINE__, 5, 1, 8, 16, 16},
        {__LINE__, 3, 3, 2, 10, 30},
        {__LINE__, 5, 2, 1, 15, 30},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        EXPECT_EQ(c.stride, RowStride(c.width, c.align));
        EXPECT_EQ(c.size, ImageSize(c.width, c.height, c.align));
    }
}

TEST(FrameBits, InfoHeaderForEachDepth) {
    // The depth is raised to the next of 1, 4, 8, 24 or 32 bits, so 9 gives 24 and -3 gives 1. Up
    // to 8 bits, clrUsed is entries capped at the palette size (300 becomes 256, 100 stays), while
    // result is the full palette size whatever entries says; above 8 bits both are 0. Rows are
    // padded to 4 bytes: 33 pixels of 1 bit need 5 bytes, stored as 8, so two rows take 16.
    struct Case {
        int line;
        int width, height, entries, depth;
        WORD bitCount;
        DWORD clrUsed, sizeImage;
        int result;
    } cases[] = {
        {__LINE__, 10, 5, 0, 24, 24, 0, 160, 0},
        {__LINE__, 7, 3, 0, 24, 24, 0, 72, 0},
        {__LINE__, 10, 5, 0, 16, 24, 0, 160, 0},
        {__LINE__, 10, 5, 0, 15, 24, 0, 160, 0},
        {__LINE__, 10, 5, 300, 9, 24, 0, 160, 0},
        {__LINE__, 10, 5, 300, 32, 32, 0, 200, 0},
        {__LINE__, 7, 3, 0, 25, 32, 0, 84, 0},
        {__LINE__, 10, 5, 300, 8, 8, 256, 60, 256},
        {__LINE__, 10, 5, 0, 8, 8, 0, 60, 256},
        {__LINE__, 10, 5, 100, 5, 8, 100, 60, 256},
        {__LINE__, 10, 5, 300, 4, 4, 16, 40, 16},
        {__LINE__, 10, 5, 7, 2, 4, 7, 40, 16},
        {__LINE__, 10, 5, 300, 1, 1, 2, 20, 2},
        {__LINE__, 33, 2, 0, 0, 1, 0, 16, 2},
        {__LINE__, 10, 5, 2, -3, 1, 2, 20, 2},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        BITMAPINFOHEADER header;
        // Filled with a nonzero pattern so that a field the function leaves unset fails the zero
        // checks below.
        memset(&header, 0xAB, sizeof header);
        EXPECT_EQ(c.result, InitBitmapInfoHeader(&header, c.width, c.height, c.entries, c.depth));
        EXPECT_EQ(40u, header.biSize);
        EXPECT_EQ(c.width, header.biWidth);
        EXPECT_EQ(c.height, header.biHeight);
        EXPECT_EQ(1, header.biPlanes);
        EXPECT_EQ(c.bitCount, header.biBitCount);
        EXPECT_EQ(0u, header.biCompression);
        EXPECT_EQ(c.sizeImage, header.biSizeImage);
        EXPECT_EQ(0, header.biXPelsPerMeter);
        EXPECT_EQ(0, header.biYPelsPerMeter);
        EXPECT_EQ(c.clrUsed, header.biClrUsed);
        EXPECT_EQ(0u, header.biClrImportant);
    }
}

TEST(FrameBits, AllocatedBlockHoldsTheWholeImage) {
    BYTE* bits = AllocImage(7, 3, 4);
    ASSERT_NE(nullptr, bits);
    memset(bits, 0x5A, (size_t)ImageSize(7, 3, 4));  // the sanitizers catch a short block
    // FreeImage answers null both for a real block and for null, so a caller can free and clear a
    // pointer in one assignment.
    EXPECT_EQ(nullptr, FreeImage(bits));
    EXPECT_EQ(nullptr, FreeImage(nullptr));
}

}  // namespace
