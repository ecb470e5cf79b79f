// The painter draws into a 32-bit memory canvas; the pixels read back show which rows and
// columns of the picture landed where, and in which byte order.
#include "windows/BitmapPainter.h"
#include "windows/PixelSlice.h"
#include "core/FrameBits.h"
#include "tests/imaging/ImagingRig.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

const DWORD kSentinel = 0x5A5A5A;

// A 24-bit picture, bottom-up as the frame bits are, in which every pixel tells its own
// memory row and column, with red and blue bytes that differ.
struct Picture {
    int width;
    int height;
    std::vector<BYTE> bits;
};

DWORD PixelAt(int memoryRow, int x) {
    BYTE blue = (BYTE)memoryRow;
    BYTE green = (BYTE)((memoryRow >> 8) | (x << 4));
    BYTE red = (BYTE)(0xC0 + x);
    return ((DWORD)red << 16) | ((DWORD)green << 8) | blue;
}

Picture MakePicture(int width, int height) {
    Picture picture = {width, height, std::vector<BYTE>((size_t)ImageSize(width, height, 4), 0xEE)};
    int stride = RowStride(width, 4);
    for (int row = 0; row < height; row++) {
        for (int x = 0; x < width; x++) {
            DWORD c = PixelAt(row, x);
            BYTE* p = &picture.bits[(size_t)row * stride + 3 * x];
            p[0] = (BYTE)c;
            p[1] = (BYTE)(c >> 8);
            p[2] = (BYTE)(c >> 16);
        }
    }
    return picture;
}

TEST(PaintDIB, SourceRowsCountFromTheTopOfThePicture) {
    // Width 5: 15 pixel bytes and 1 padding byte a row.
    Picture picture = MakePicture(5, 480);
    struct Case {
        int line;
        int sourceX, sourceTop, sourceWidth, sourceHeight;
        int firstMemoryRow;  // memory row shown at the top of the destination
    } cases[] = {
        {__LINE__, 0, 0, 5, 480, 479},  // the whole frame: source y 0
        {__LINE__, 0, 479, 5, 1, 0},    // bottom screen row: memory row 0
        {__LINE__, 0, 0, 5, 10, 479},   // top ten rows: memory rows 470 to 479
        {__LINE__, 2, 100, 3, 7, 379},  // an inner part, odd width
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        Canvas canvas;
        ASSERT_TRUE(CanvasCreate(&canvas, 8, 484, kSentinel));
        const int destX = 1, destY = 2;
        EXPECT_EQ(1, PaintDIB(canvas.dc, 24, nullptr, 0, picture.bits.data(), picture.width,
                              picture.height, destX, destY, c.sourceWidth, c.sourceHeight,
                              c.sourceX, c.sourceTop, c.sourceWidth, c.sourceHeight));
        int wrong = 0;
        for (int y = 0; y < canvas.height; y++) {
            for (int x = 0; x < canvas.width; x++) {
                bool inside = x >= destX && x < destX + c.sourceWidth && y >= destY &&
                              y < destY + c.sourceHeight;
                DWORD want = inside ? PixelAt(c.firstMemoryRow - (y - destY), c.sourceX + x - destX)
                                    : kSentinel;
                if (CanvasPixel(canvas, x, y) != want && wrong++ < 3) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                                  << CanvasPixel(canvas, x, y) << ", want " << want;
                }
            }
        }
        EXPECT_EQ(0, wrong);
        CanvasDestroy(&canvas);
    }
}

// A slice of three rows, so that parts run across slices and end in a short one; the
// picture's width 5 pads each row, and its pixels name their memory row and column.
TEST(PaintThroughSlice, PaintsThePartAsThe24BitPaintWould) {
    Picture picture = MakePicture(5, 8);
    struct Case {
        int line;
        int sliceWidth;
        int sourceX, sourceTop, partWidth, partHeight;
        int painted;  // 0: nothing drawn (the caller paints the 24-bit way)
    } cases[] = {
        {__LINE__, 5, 0, 0, 5, 8, 1},  // the whole picture: slices of 3, 3 and 2 rows
        {__LINE__, 5, 1, 2, 3, 4, 1},  // an inner part, odd width, across two slices
        {__LINE__, 5, 4, 7, 1, 1, 1},  // the bottom right pixel
        {__LINE__, 5, 0, 5, 5, 3, 1},  // the bottom rows, exactly one slice
        {__LINE__, 4, 0, 0, 5, 8, 0},  // a part wider than the slice
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        PixelSlice slice = {};
        ASSERT_EQ(1, PixelSliceFit(&slice, c.sliceWidth, 3 * 4 * c.sliceWidth));
        ASSERT_EQ(3, slice.rows);
        Canvas canvas;
        ASSERT_TRUE(CanvasCreate(&canvas, 8, 12, kSentinel));
        const int destX = 2, destY = 1;
        EXPECT_EQ(c.painted, PaintThroughSlice(&slice, canvas.dc, picture.bits.data(), picture.width,
                                               picture.height, destX, destY, c.partWidth, c.partHeight,
                                               c.sourceX, c.sourceTop));
        int wrong = 0;
        for (int y = 0; y < canvas.height; y++) {
            for (int x = 0; x < canvas.width; x++) {
                bool inside = c.painted && x >= destX && x < destX + c.partWidth && y >= destY &&
                              y < destY + c.partHeight;
                int memoryRow = picture.height - 1 - (c.sourceTop + y - destY);
                DWORD want = inside ? PixelAt(memoryRow, c.sourceX + x - destX) : kSentinel;
                if (CanvasPixel(canvas, x, y) != want && wrong++ < 3) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                                  << CanvasPixel(canvas, x, y) << ", want " << want;
                }
            }
        }
        EXPECT_EQ(0, wrong);
        CanvasDestroy(&canvas);
        PixelSliceFree(&slice);
    }
}

TEST(PaintThroughSlice, NullContextBitsOrSliceDrawNothing) {
    Picture picture = MakePicture(3, 3);
    PixelSlice slice = {}, empty = {};
    ASSERT_EQ(1, PixelSliceFit(&slice, 3, 1));  // less than a row: one row
    EXPECT_EQ(1, slice.rows);
    Canvas canvas;
    ASSERT_TRUE(CanvasCreate(&canvas, 3, 3, kSentinel));
    EXPECT_EQ(0, PaintThroughSlice(&slice, nullptr, picture.bits.data(), 3, 3, 0, 0, 3, 3, 0, 0));
    EXPECT_EQ(0, PaintThroughSlice(&slice, canvas.dc, nullptr, 3, 3, 0, 0, 3, 3, 0, 0));
    EXPECT_EQ(0, PaintThroughSlice(&empty, canvas.dc, picture.bits.data(), 3, 3, 0, 0, 3, 3, 0, 0));
    for (int i = 0; i < 9; i++) EXPECT_EQ(kSentinel, CanvasPixel(canvas, i % 3, i / 3));
    CanvasDestroy(&canvas);
    PixelSliceFree(&slice);
    EXPECT_EQ(0, PixelSliceFit(&slice, 0, 1024));
    EXPECT_EQ(nullptr, slice.pixels);
}

TEST(PaintDIB, NullContextOrBitsDrawNothing) {
    Picture picture = MakePicture(3, 3);
    Canvas canvas;
    ASSERT_TRUE(CanvasCreate(&canvas, 3, 3, kSentinel));
    SetStretchBltMode(canvas.dc, COLORONCOLOR);
    SetBrushOrgEx(canvas.dc, 2, 1, nullptr);
    EXPECT_EQ(0, PaintDIB(nullptr, 24, nullptr, 0, picture.bits.data(), 3, 3, 0, 0, 3, 3, 0, 0, 3, 3));
    EXPECT_EQ(0, PaintDIB(canvas.dc, 24, nullptr, 0, nullptr, 3, 3, 0, 0, 3, 3, 0, 0, 3, 3));
    EXPECT_EQ(0, PaintDIB(canvas.dc, 8, nullptr, 0, nullptr, 3, 3, 0, 0, 3, 3, 0, 0, 3, 3));
    EXPECT_EQ(0, PaintPackedDIB(canvas.dc, nullptr, picture.bits.data(), 0, 0, 3, 3, 0, 0, 3, 3));
    // Untouched: no pixel, and neither the stretch mode nor the brush origin.
    for (int i = 0; i < 9; i++) EXPECT_EQ(kSentinel, CanvasPixel(canvas, i % 3, i / 3));
    EXPECT_EQ(COLORONCOLOR, GetStretchBltMode(canvas.dc));
    POINT origin;
    GetBrushOrgEx(canvas.dc, &origin);
    EXPECT_EQ(2, origin.x);
    EXPECT_EQ(1, origin.y);
    CanvasDestroy(&canvas);
}

// An 8-bit picture 3 x 2, bottom-up, each row padded to 4 bytes: memory row 0 holds the
// indices 0, 1, 2 and row 1 holds 255, 3, 0.
const BYTE kIndexBits[] = {0, 1, 2, 0xEE, 255, 3, 0, 0xEE};

void ExpectIndexedPicture(const Canvas& canvas, const DWORD* colours, int line) {
    const testing::ScopedTrace row(__FILE__, line, "");
    auto rgb = [&](int index) { return colours[index] & 0xFFFFFF; };
    EXPECT_EQ(rgb(255), CanvasPixel(canvas, 0, 0));
    EXPECT_EQ(rgb(3), CanvasPixel(canvas, 1, 0));
    EXPECT_EQ(rgb(0), CanvasPixel(canvas, 2, 0));
    EXPECT_EQ(rgb(0), CanvasPixel(canvas, 0, 1));
    EXPECT_EQ(rgb(1), CanvasPixel(canvas, 1, 1));
    EXPECT_EQ(rgb(2), CanvasPixel(canvas, 2, 1));
}

std::vector<DWORD> DistinctColours(int count) {
    std::vector<DWORD> colours(count);
    for (int i = 0; i < count; i++) colours[i] = 0xAB000000 | (DWORD)(i * 0x010307 + 0x102030);
    return colours;
}

TEST(PaintDIB, EightBitPathPutsBackPaletteAndStretchMode) {
    std::vector<DWORD> colours = DistinctColours(300);
    // The entries beyond 256 must not reach the table: make them collide with entry 255.
    for (int i = 256; i < 300; i++) colours[i] = 0x00FF00;
    struct Case {
        int line;
        int count;
    } cases[] = {{__LINE__, 256}, {__LINE__, 300}};
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        Canvas canvas;
        ASSERT_TRUE(CanvasCreate(&canvas, 3, 2, kSentinel));
        struct {
            WORD version, count;
            PALETTEENTRY entries[2];
        } own = {0x300, 2, {{1, 2, 3, 0}, {4, 5, 6, 0}}};
        HPALETTE mine = CreatePalette((LOGPALETTE*)&own);
        HPALETTE before = SelectPalette(canvas.dc, mine, FALSE);
        ASSERT_TRUE(before != nullptr);
        SetStretchBltMode(canvas.dc, COLORONCOLOR);
        EXPECT_EQ(1, PaintDIB(canvas.dc, 8, colours.data(), c.count, kIndexBits, 3, 2, 0, 0, 3, 2,
                              0, 0, 3, 2));
        ExpectIndexedPicture(canvas, colours.data(), c.line);
        EXPECT_EQ((HGDIOBJ)mine, GetCurrentObject(canvas.dc, OBJ_PAL));
        EXPECT_EQ(COLORONCOLOR, GetStretchBltMode(canvas.dc));
        SelectPalette(canvas.dc, before, FALSE);
        DeleteObject(mine);
        CanvasDestroy(&canvas);
    }
}

TEST(PaintDIB, EightBitWithoutColoursStillDraws) {
    Canvas canvas;
    ASSERT_TRUE(CanvasCreate(&canvas, 3, 2, kSentinel));
    HGDIOBJ before = GetCurrentObject(canvas.dc, OBJ_PAL);
    EXPECT_EQ(1, PaintDIB(canvas.dc, 8, nullptr, 0, kIndexBits, 3, 2, 0, 0, 3, 2, 0, 0, 3, 2));
    // No colours: every table entry is black, so the whole picture is black.
    for (int i = 0; i < 6; i++) EXPECT_EQ(0u, CanvasPixel(canvas, i % 3, i / 3)) << i;
    EXPECT_EQ(before, GetCurrentObject(canvas.dc, OBJ_PAL));
    CanvasDestroy(&canvas);
}

TEST(CreateDIBPalette, SplitsColourValuesIntoEntries) {
    const DWORD colours[] = {0x7F112233, 0x00FFFFFF, 0xFF000000};
    HPALETTE palette = CreateDIBPalette(colours, 3);
    ASSERT_TRUE(palette != nullptr);
    PALETTEENTRY entries[4];
    memset(entries, 0xCC, sizeof entries);
    EXPECT_EQ(3u, GetPaletteEntries(palette, 0, 4, entries));
    const PALETTEENTRY want[] = {{0x11, 0x22, 0x33, 0}, {0xFF, 0xFF, 0xFF, 0}, {0, 0, 0, 0}};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(want[i].peRed, entries[i].peRed);
        EXPECT_EQ(want[i].peGreen, entries[i].peGreen);
        EXPECT_EQ(want[i].peBlue, entries[i].peBlue);
        EXPECT_EQ(0, entries[i].peFlags);
    }
    DeleteObject(palette);
    EXPECT_TRUE(CreateDIBPalette(nullptr, 3) == nullptr);
    EXPECT_TRUE(CreateDIBPalette(colours, 0) == nullptr);
    EXPECT_TRUE(CreateDIBPalette(colours, -1) == nullptr);
}

// A header with a colour table behind it, at biSize bytes from its start.
struct PackedBlock {
    BYTE bytes[64 + 256 * 4 + 16];
    BITMAPINFOHEADER* header() { return (BITMAPINFOHEADER*)bytes; }
};

TEST(FillPalette, WritesTheTableBehindTheHeaderUpToEightBits) {
    const std::vector<DWORD> colours = DistinctColours(256);
    struct Case {
        int line;
        WORD bitCount;
        DWORD biSize;
        bool withColours;
        int tableOffset;  // -1: nothing written
    } cases[] = {
        {__LINE__, 24, 40, false, -1},
        {__LINE__, 32, 40, true, -1},
        {__LINE__, 8, 40, false, 40},
        {__LINE__, 8, 40, true, 40},
        {__LINE__, 1, 40, false, 40},  // 256 entries whatever the bit count
        {__LINE__, 4, 64, true, 64},
        {__LINE__, 8, 0x10028, false, 40},  // only the low word of biSize is the offset
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        PackedBlock block;
        memset(block.bytes, 0x99, sizeof block.bytes);
        InitBitmapInfoHeader(block.header(), 4, 4, 0, c.bitCount);
        block.header()->biBitCount = c.bitCount;
        block.header()->biSize = c.biSize;
        PackedBlock before = block;
        FillPalette(block.header(), c.withColours ? colours.data() : nullptr);
        if (c.tableOffset < 0) {
            EXPECT_EQ(0, memcmp(before.bytes, block.bytes, sizeof block.bytes));
            continue;
        }
        EXPECT_EQ(0, memcmp(before.bytes, block.bytes, c.tableOffset));
        const BYTE* table = block.bytes + c.tableOffset;
        for (int i = 0; i < 256; i++) {
            DWORD want = c.withColours ? colours[i] : (DWORD)(i * 0x010101);
            ASSERT_EQ((BYTE)want, table[4 * i]) << "entry " << i;
            ASSERT_EQ((BYTE)(want >> 8), table[4 * i + 1]) << "entry " << i;
            ASSERT_EQ((BYTE)(want >> 16), table[4 * i + 2]) << "entry " << i;
            ASSERT_EQ(0x99, table[4 * i + 3]) << "entry " << i;  // the fourth byte is kept
        }
        const BYTE* after = table + 256 * 4;
        EXPECT_EQ(0, memcmp(before.bytes + (after - block.bytes), after,
                            sizeof block.bytes - (after - block.bytes)));
    }
}

TEST(PaintPackedDIB, PaintsWithTheHeadersOwnBitCountAndTable) {
    PackedBlock block;
    memset(block.bytes, 0, sizeof block.bytes);
    InitBitmapInfoHeader(block.header(), 3, 2, 256, 8);
    std::vector<DWORD> colours = DistinctColours(256);
    FillPalette(block.header(), colours.data());
    Canvas canvas;
    ASSERT_TRUE(CanvasCreate(&canvas, 3, 2, kSentinel));
    HGDIOBJ before = GetCurrentObject(canvas.dc, OBJ_PAL);
    EXPECT_EQ(1, PaintPackedDIB(canvas.dc, block.header(), kIndexBits, 0, 0, 3, 2, 0, 0, 3, 2));
    for (DWORD& c : colours) c &= 0xFFFFFF;
    ExpectIndexedPicture(canvas, colours.data(), __LINE__);
    EXPECT_EQ(before, GetCurrentObject(canvas.dc, OBJ_PAL));
    CanvasDestroy(&canvas);

    Picture picture = MakePicture(3, 2);
    InitBitmapInfoHeader(block.header(), 3, 2, 0, 24);
    ASSERT_TRUE(CanvasCreate(&canvas, 3, 2, kSentinel));
    EXPECT_EQ(1, PaintPackedDIB(canvas.dc, block.header(), picture.bits.data(), 0, 0, 3, 2, 0, 0,
                                3, 2));
    for (int y = 0; y < 2; y++) {
        for (int x = 0; x < 3; x++) EXPECT_EQ(PixelAt(1 - y, x), CanvasPixel(canvas, x, y));
    }
    CanvasDestroy(&canvas);
}

}  // namespace
