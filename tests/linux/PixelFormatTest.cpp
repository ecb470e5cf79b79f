// Frame bits to image pixels in every true-colour format: the row order flips (bottom-up
// to top-down), the B, G, R bytes land at the format's masks, narrow channels keep a
// byte's top bits, and the bytes of a pixel come in the image's order.
#include "core/FrameBits.h"
#include "linux/PixelFormat.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

namespace {

// A 5 x 2 frame: odd width (1 padding byte a row; four pixels and one more, as the
// conversion takes them), every byte different, so that a swapped colour, a flipped row
// or a padding byte taken for a pixel all show.
const int kWidth = 5;
const int kHeight = 2;
const BYTE kBits[2][16] = {
    // memory row 0: the BOTTOM row of the picture
    {0x01, 0x02, 0x03, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33, 0x41, 0x42, 0x43, 0xEE},
    // memory row 1: the top row
    {0xA1, 0xA2, 0xA3, 0xB1, 0xB2, 0xB3, 0xC1, 0xC2, 0xFF, 0xD1, 0xD2, 0xD3, 0xE1, 0xE2, 0xE3, 0xEE},
};

// The blue, green, red bytes of pixel x of picture row y (0 the top).
void PixelBytes(int x, int y, BYTE* b, BYTE* g, BYTE* r) {
    const BYTE* p = &kBits[kHeight - 1 - y][3 * x];
    *b = p[0];
    *g = p[1];
    *r = p[2];
}

// Checks that the channel at `mask` of `pixel` holds `value`: a narrow channel its top
// bits, a wide one the byte in its top 8 bits, all ones for 0xFF.
void ExpectChannel(uint32_t pixel, uint32_t mask, BYTE value, const char* name) {
    int shift = 0;
    while (!((mask >> shift) & 1)) shift++;
    int bits = 0;
    while ((mask >> (shift + bits)) & 1) bits++;
    uint32_t channel = (pixel & mask) >> shift;
    if (bits <= 8) {
        EXPECT_EQ((uint32_t)value >> (8 - bits), channel) << name;
    } else {
        EXPECT_EQ((uint32_t)value, channel >> (bits - 8)) << name;
        if (value == 0xFF) {
            EXPECT_EQ((1u << bits) - 1, channel) << name;
        }
    }
}

// Every TrueColor layout a server may have.
struct Layout {
    int line;
    int bitsPerPixel;
    bool msbFirst;
    uint32_t red, green, blue;
} const kLayouts[] = {
    {__LINE__, 32, false, 0xff0000, 0x00ff00, 0x0000ff},  // the usual 24-bit display
    {__LINE__, 32, true, 0xff0000, 0x00ff00, 0x0000ff},   // a big-endian server
    {__LINE__, 32, false, 0x0000ff, 0x00ff00, 0xff0000},  // red and blue swapped
    {__LINE__, 24, false, 0xff0000, 0x00ff00, 0x0000ff},  // packed 24-bit pixels
    {__LINE__, 24, true, 0xff0000, 0x00ff00, 0x0000ff},
    {__LINE__, 16, false, 0xf800, 0x07e0, 0x001f},        // 565
    {__LINE__, 16, true, 0xf800, 0x07e0, 0x001f},
    {__LINE__, 16, false, 0x7c00, 0x03e0, 0x001f},        // 555, a depth of 15
    {__LINE__, 32, false, 0x3ff00000, 0x000ffc00, 0x000003ff},  // 10 bits a channel
};

// The bits every pixel of the layout must have set though no colour has them: the unused
// bits of a 32-bit pixel, which some readers take for alpha (opaque when all set).
uint32_t PaddingOf(const Layout& c) {
    return c.bitsPerPixel == 32 ? ~(c.red | c.green | c.blue) : 0;
}

// A pixel of `bytes` bytes in the image's byte order.
uint32_t ReadPixel(const char* at, int bytes, bool msbFirst) {
    uint32_t got = 0;
    for (int i = 0; i < bytes; i++) {
        got |= (uint32_t)(BYTE)at[i] << (msbFirst ? 8 * (bytes - 1 - i) : 8 * i);
    }
    return got;
}

PixelFormat FormatFor(const Layout& c) {
    PixelFormat format = {};
    format.bitsPerPixel = c.bitsPerPixel;
    format.msbFirst = c.msbFirst;
    format.redMask = c.red;
    format.greenMask = c.green;
    format.blueMask = c.blue;
    return format;
}

// The plain loop and every vector shuffle this processor has.
std::vector<PixelVector> PathsHere() {
    std::vector<PixelVector> paths = {PixelVectorNone};
    PixelVector best = BestPixelVector();
    if (best >= PixelVectorSsse3) paths.push_back(PixelVectorSsse3);
    if (best >= PixelVectorAvx2) paths.push_back(PixelVectorAvx2);
    return paths;
}

}  // namespace

TEST(PixelFormat, EveryTrueColorLayout) {
    for (const Layout& c : kLayouts) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        PixelFormat format = FormatFor(c);
        ASSERT_EQ(1, PixelFormatInit(&format));
        // Shuffle formats: 32-bit and 24-bit pixels of whole-byte channels.
        bool wholeBytes = c.bitsPerPixel >= 24 && (c.red | c.green | c.blue) == 0xffffffu;
        EXPECT_EQ(wholeBytes, format.vector != PixelVectorNone);
        int bytes = c.bitsPerPixel / 8;
        int bytesPerLine = kWidth * bytes + 5;  // lines longer than the pixels, as X pads them
        std::vector<char> image((size_t)bytesPerLine * kHeight, (char)0x5A);
        // Both rows in two calls, the way a step and a repaint ask for them, each into the
        // band's first row.
        FrameStore frame = {const_cast<BYTE*>(&kBits[0][0]), kWidth, kHeight, 0, 0};
        ConvertFrameRows(format, frame, 1, 1, image.data() + bytesPerLine, bytesPerLine);
        ConvertFrameRows(format, frame, 0, 1, image.data(), bytesPerLine);
        for (int y = 0; y < kHeight; y++) {
            for (int x = 0; x < kWidth; x++) {
                BYTE b, g, r;
                PixelBytes(x, y, &b, &g, &r);
                uint32_t got = ReadPixel(&image[(size_t)y * bytesPerLine + x * bytes], bytes, c.msbFirst);
                SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
                EXPECT_EQ(PaddingOf(c), got & ~(c.red | c.green | c.blue));
                ExpectChannel(got, c.red, r, "red");
                ExpectChannel(got, c.green, g, "green");
                ExpectChannel(got, c.blue, b, "blue");
            }
            // The line's padding is not written.
            EXPECT_EQ((char)0x5A, image[(size_t)y * bytesPerLine + kWidth * bytes]) << y;
        }
    }
}

// The messages' XRGB words (whatever their top byte holds) in every layout: each channel
// at its mask, the padding set.
TEST(PixelFormat, XrgbWordsInEveryLayout) {
    const uint32_t kWords[] = {0x00123456, 0xFFA0B0C0, 0x5AFF00FF, 0x0000FF00, 0x00E0E0E0};
    const int count = (int)(sizeof kWords / sizeof kWords[0]);
    for (const Layout& c : kLayouts) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        PixelFormat format = FormatFor(c);
        ASSERT_EQ(1, PixelFormatInit(&format));
        int bytes = c.bitsPerPixel / 8;
        std::vector<char> image((size_t)(count * bytes + 3), (char)0x5A);
        ConvertXrgbRows(format, kWords, (int)sizeof kWords, count, 1, image.data(), (int)image.size());
        for (int x = 0; x < count; x++) {
            SCOPED_TRACE(testing::Message() << "word " << x);
            uint32_t got = ReadPixel(&image[(size_t)x * bytes], bytes, c.msbFirst);
            EXPECT_EQ(PaddingOf(c), got & ~(c.red | c.green | c.blue));
            ExpectChannel(got, c.red, (BYTE)(kWords[x] >> 16), "red");
            ExpectChannel(got, c.green, (BYTE)(kWords[x] >> 8), "green");
            ExpectChannel(got, c.blue, (BYTE)kWords[x], "blue");
        }
        EXPECT_EQ((char)0x5A, image[(size_t)count * bytes]);
    }
}

// The vector shuffles against the plain loop, byte for byte, the line's padding included:
// every layout, widths around each path's step (4 and 8 pixels) with and without row
// padding, over a ring whose rows wrap. The frame bits are a block of their exact size,
// so that a load past the last memory row's pixels is an overrun the sanitizer reports.
TEST(PixelFormat, VectorShufflesMatchThePlainLoop) {
    const int kWidths[] = {1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 21, 31, 32, 33, 1023, 1024};
    const int kRows = 3;
    for (const Layout& c : kLayouts) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        for (int width : kWidths) {
            SCOPED_TRACE(testing::Message() << "width " << width);
            BYTE* bits = AllocImage(width, kRows, 4);
            ASSERT_NE(nullptr, bits);
            uint32_t seed = (uint32_t)width * 2654435761u;
            for (int i = 0; i < ImageSize(width, kRows, 4); i++) {
                seed = seed * 1664525u + 1013904223u;
                bits[i] = (BYTE)(seed >> 24);
            }
            FrameStore frame = {bits, width, kRows, 1, 0};
            int bytesPerLine = width * c.bitsPerPixel / 8 + 5;
            std::vector<char> plain((size_t)bytesPerLine * kRows, (char)0x5A);
            for (PixelVector path : PathsHere()) {
                SCOPED_TRACE(testing::Message() << "path " << path);
                PixelFormat format = FormatFor(c);
                ASSERT_EQ(1, PixelFormatInit(&format));
                if (path != PixelVectorNone && format.vector == PixelVectorNone) {
                    continue;  // a layout without whole-byte channels has the plain loop only
                }
                format.vector = path;
                std::vector<char> image((size_t)bytesPerLine * kRows, (char)0x5A);
                ConvertFrameRows(format, frame, 0, kRows, image.data(), bytesPerLine);
                if (path == PixelVectorNone) {
                    plain = image;
                } else {
                    EXPECT_EQ(plain, image);
                }
            }
            FreeImage(bits);
        }
    }
}

TEST(PixelFormat, FormatsThatCannotBeShown) {
    struct Case {
        int line;
        int bitsPerPixel;
        uint32_t red, green, blue;
    } cases[] = {
        {__LINE__, 8, 0xe0, 0x1c, 0x03},
        {__LINE__, 32, 0, 0, 0},  // a visual with a colour map
        {__LINE__, 32, 0xff00ff, 0x00ff00, 0x0000ff00},
        {__LINE__, 4, 0x8, 0x4, 0x2},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        PixelFormat format = {};
        format.bitsPerPixel = c.bitsPerPixel;
        format.redMask = c.red;
        format.greenMask = c.green;
        format.blueMask = c.blue;
        EXPECT_EQ(0, PixelFormatInit(&format));
    }
}
