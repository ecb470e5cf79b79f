// Bands are captured from what is really on the X screen: a topmost popup shows a picture
// in which every pixel tells its own position, and the test waits until the screen shows
// it before capturing.
#include "windows/ScreenBand.h"
#include "tests/imaging/ImagingRig.h"

#include <gtest/gtest.h>

#include <string.h>

namespace {

const DWORD kSentinel = 0x5A5A5A;

DWORD ScreenPattern(int x, int y) {
    return ((DWORD)(x & 0xFF) << 16) | ((DWORD)(y & 0xFF) << 8) | (DWORD)(0x80 | (x >> 8) << 4 | (y >> 8));
}

class Bands : public ::testing::Test {
protected:
    void SetUp() override {
        width = GetSystemMetrics(SM_CXSCREEN);
        height = GetSystemMetrics(SM_CYSCREEN);
        ASSERT_TRUE(CanvasCreate(&picture, width, height, 0));
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) picture.pixels[y * width + x] = ScreenPattern(x, y);
        RECT all = {0, 0, width, height};
        window = ShowTestWindow(all, [this](HWND, HDC dc, const PAINTSTRUCT&) {
            BitBlt(dc, 0, 0, width, height, picture.dc, 0, 0, SRCCOPY);
        });
        ASSERT_TRUE(window != nullptr);
        ASSERT_TRUE(PumpUntil([&] {
            std::vector<DWORD> shown = ReadScreen(all);
            for (size_t i = 0; i < shown.size(); i++)
                if (shown[i] != (picture.pixels[i] & 0xFFFFFF)) return false;
            return true;
        })) << "the test picture never reached the screen";
    }
    void TearDown() override {
        CloseTestWindow(window);
        CanvasDestroy(&picture);
    }

    // Every canvas pixel is either the screen pixel at (sx + x - dx, sy + y - dy) inside
    // the w x h destination at (dx, dy), or the sentinel outside it.
    static int WrongPixels(const Canvas& canvas, int dx, int dy, int w, int h, int sx, int sy) {
        int wrong = 0;
        for (int y = 0; y < canvas.height; y++) {
            for (int x = 0; x < canvas.width; x++) {
                bool inside = x >= dx && x < dx + w && y >= dy && y < dy + h;
                DWORD want = inside ? ScreenPattern(sx + x - dx, sy + y - dy) : kSentinel;
                if (CanvasPixel(canvas, x, y) != want && wrong++ < 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex
                                  << CanvasPixel(canvas, x, y) << ", want " << want;
            }
        }
        return wrong;
    }

    int width = 0, height = 0;
    Canvas picture;
    HWND window = nullptr;
};

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom) {
    EXPECT_EQ(left, r.left);
    EXPECT_EQ(top, r.top);
    EXPECT_EQ(right, r.right);
    EXPECT_EQ(bottom, r.bottom);
}

// A released band has given back its memory context and its snapshot bitmap.
void ReleaseAndExpectFreed(ScreenBand* band) {
    HDC dc = band->memDC;
    HGDIOBJ snapshot = GetCurrentObject(dc, OBJ_BITMAP);
    ASSERT_EQ(OBJ_BITMAP, (int)GetObjectType(snapshot));
    ReleaseScreenBand(band);
    EXPECT_EQ(0u, GetObjectType(dc));
    EXPECT_EQ(0u, GetObjectType(snapshot));
}

TEST_F(Bands, NullRectangleCapturesTheWholeScreen) {
    ScreenBand band;
    memset(&band, 0, sizeof band);
    HDC dc = CaptureScreenBand(&band, nullptr);
    ASSERT_TRUE(dc != nullptr);
    EXPECT_EQ(dc, band.memDC);
    ExpectRect(band.rect, 0, 0, width, height);
    Canvas canvas;
    ASSERT_TRUE(CanvasCreate(&canvas, width, height, kSentinel));
    PaintScreenBand(&band, canvas.dc, nullptr, 0, 0);
    EXPECT_EQ(0, WrongPixels(canvas, 0, 0, width, height, 0, 0));
    CanvasDestroy(&canvas);
    ReleaseAndExpectFreed(&band);
}

TEST_F(Bands, SourceRectangleIsInBandCoordinates) {
    ScreenBand band;
    memset(&band, 0, sizeof band);
    RECT bottom = {0, 600, 1024, 768};
    ASSERT_TRUE(CaptureScreenBand(&band, &bottom) != nullptr);
    ExpectRect(band.rect, 0, 600, 1024, 768);
    struct Case {
        int line;
        RECT source;
        bool whole;  // no source rectangle
        int dx, dy;
        int w, h, sx, sy;  // what should appear: w x h screen pixels from (sx, sy)
    } cases[] = {
        {__LINE__, {10, 20, 110, 70}, false, 5, 7, 100, 50, 10, 620},
        {__LINE__, {0, 0, 0, 0}, true, 3, 2, 1024, 168, 0, 600},
        {__LINE__, {10, 20, 10, 70}, false, 5, 7, 0, 0, 0, 0},  // no width: nothing drawn
        {__LINE__, {10, 20, 110, 20}, false, 5, 7, 0, 0, 0, 0},  // no height
        {__LINE__, {50, 30, 10, 70}, false, 5, 7, 0, 0, 0, 0},   // right before left
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        Canvas canvas;
        ASSERT_TRUE(CanvasCreate(&canvas, 1030, 180, kSentinel));
        PaintScreenBand(&band, canvas.dc, c.whole ? nullptr : &c.source, c.dx, c.dy);
        EXPECT_EQ(0, WrongPixels(canvas, c.dx, c.dy, c.w, c.h, c.sx, c.sy));
        CanvasDestroy(&canvas);
    }
    ReleaseAndExpectFreed(&band);
}

TEST_F(Bands, EmptyAreaGivesAnEmptyBandThatIsHarmless) {
    const RECT cases[] = {
        {0, 0, 0, 768},            // no width
        {100, 50, 200, 50},        // no height
        {2000, 100, 2100, 200},    // beyond the right edge
        {-300, -300, -10, -10},    // above and left of the screen
        {300, 300, 100, 100},      // turned inside out
    };
    for (const RECT& rect : cases) {
        SCOPED_TRACE(&rect - cases);
        ScreenBand band;
        memset(&band, 0x5A, sizeof band);  // whatever it held is simply overwritten
        EXPECT_TRUE(CaptureScreenBand(&band, &rect) == nullptr);
        ScreenBand zero;
        memset(&zero, 0, sizeof zero);
        EXPECT_EQ(0, memcmp(&zero, &band, sizeof band));
        Canvas canvas;
        ASSERT_TRUE(CanvasCreate(&canvas, 4, 4, kSentinel));
        PaintScreenBand(&band, canvas.dc, nullptr, 0, 0);
        EXPECT_EQ(0, WrongPixels(canvas, 0, 0, 0, 0, 0, 0));
        CanvasDestroy(&canvas);
        ReleaseScreenBand(&band);
        EXPECT_EQ(0, memcmp(&zero, &band, sizeof band));
    }
    EXPECT_TRUE(CaptureScreenBand(nullptr, nullptr) == nullptr);
    ReleaseScreenBand(nullptr);
    PaintScreenBand(nullptr, nullptr, nullptr, 0, 0);
}

// Run on a 640 x 480 screen.
TEST_F(Bands, SmallScreenClipsTheRectangleToTheScreen) {
    ASSERT_EQ(640, width);
    ASSERT_EQ(480, height);
    ScreenBand band;
    memset(&band, 0, sizeof band);
    RECT corner = {600, 400, 700, 500};
    ASSERT_TRUE(CaptureScreenBand(&band, &corner) != nullptr);
    ExpectRect(band.rect, 600, 400, 640, 480);
    Canvas canvas;
    ASSERT_TRUE(CanvasCreate(&canvas, 50, 90, kSentinel));
    PaintScreenBand(&band, canvas.dc, nullptr, 2, 3);
    EXPECT_EQ(0, WrongPixels(canvas, 2, 3, 40, 80, 600, 400));
    CanvasDestroy(&canvas);
    ReleaseAndExpectFreed(&band);
}

}  // namespace
