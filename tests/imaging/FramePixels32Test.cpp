#include "core/FramePixels32.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every byte of the row differs, so a pixel built from the wrong bytes or in the wrong
// order shows. The row is exactly 3 * count bytes on the heap, so that a read past it is
// caught by the sanitizer; a sentinel after the pixels catches a write past them.
TEST(FramePixels32, EachPixelIsItsOwnThreeBytesBlueLowest) {
    const DWORD kSentinel = 0xA5A5A5A5;
    struct Case {
        int line;
        int count;
    } cases[] = {
        {__LINE__, 0}, {__LINE__, 1}, {__LINE__, 3}, {__LINE__, 4},
        {__LINE__, 5}, {__LINE__, 7}, {__LINE__, 8}, {__LINE__, 13},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        std::vector<BYTE> bytes((size_t)3 * c.count);
        for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (BYTE)(0x11 + 7 * i);
        std::vector<DWORD> pixels((size_t)c.count + 1, kSentinel);
        FrameRowToPixels32(bytes.data(), c.count, pixels.data());
        for (int x = 0; x < c.count; x++) {
            const BYTE* p = &bytes[(size_t)3 * x];
            EXPECT_EQ((DWORD)p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16, pixels[x]) << "pixel " << x;
        }
        EXPECT_EQ(kSentinel, pixels[c.count]);
    }
}

}  // namespace
