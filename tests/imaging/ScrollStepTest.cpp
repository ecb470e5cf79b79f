// The step on a real window: after each step only the new strip needs painting, and once
// it is painted the frame on the X screen shows exactly the frame bits.
#include "windows/BitmapPainter.h"
#include "core/FrameBits.h"
#include "windows/ScrollStep.h"
#include "platform/testing/TestDrive.h"
#include "core/DriveStream.h"
#include "tests/imaging/ImagingRig.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

const DWORD kBackground = 0x203040;

struct Scene {
    RECT frame;  // client coordinates
    BYTE* bits;
};

Scene scene;
std::vector<RECT> painted;  // rcPaint of every paint since the last clear

void PaintScene(HWND window, HDC dc, const PAINTSTRUCT& ps) {
    painted.push_back(ps.rcPaint);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x30, 0x40));
    // Everything but the frame gets the background; the frame gets the frame bits.
    HRGN outside = CreateRectRgnIndirect(&client);
    HRGN inside = CreateRectRgnIndirect(&scene.frame);
    CombineRgn(outside, outside, inside, RGN_DIFF);
    FillRgn(dc, outside, brush);
    DeleteObject(outside);
    DeleteObject(inside);
    DeleteObject(brush);
    const RECT& f = scene.frame;
    RECT part;
    if (IntersectRect(&part, &f, &ps.rcPaint)) {
        int w = part.right - part.left, h = part.bottom - part.top;
        PaintDIB(dc, 24, nullptr, 0, scene.bits, f.right - f.left, f.bottom - f.top, part.left,
                 part.top, w, h, part.left - f.left, part.top - f.top, w, h);
    }
}

// The frame bits as screen pixels, row by row from the top.
std::vector<DWORD> ExpectedFrame(const BYTE* bits, int width, int height) {
    std::vector<DWORD> out;
    int stride = RowStride(width, 4);
    for (int y = 0; y < height; y++) {
        const BYTE* row = bits + (size_t)(height - 1 - y) * stride;
        for (int x = 0; x < width; x++)
            out.push_back(row[3 * x] | row[3 * x + 1] << 8 | (DWORD)row[3 * x + 2] << 16);
    }
    return out;
}

bool RegionIsRect(HRGN region, const RECT& rect) {
    HRGN want = CreateRectRgnIndirect(&rect);
    bool same = EqualRgn(region, want) != 0;
    DeleteObject(want);
    return same;
}

TEST(ScrollStep, OnlyTheStripIsRepaintedAndTheScreenMatchesTheBits) {
    ASSERT_TRUE(TestDriveReset('T'));
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (char)(i * 7 + i / 251);
    ASSERT_TRUE(TestWriteFile("T:\\a.bin", bytes.substr(0, 70000)));
    ASSERT_TRUE(TestWriteFile("T:\\b.bin", bytes.substr(70000)));
    DriveStream* stream = DriveStreamCreate('T');
    ASSERT_TRUE(stream != nullptr);

    // An odd frame width, so that the rows carry padding.
    const int width = 101, height = 60;
    RECT frame = {20, 30, 20 + width, 30 + height};
    RECT windowRect = {100, 80, 300, 200};
    BYTE* bits = AllocImage(width, height, 4);
    ASSERT_TRUE(bits != nullptr);
    memset(bits, 0xFF, ImageSize(width, height, 4));
    scene.frame = frame;
    scene.bits = bits;
    HWND window = ShowTestWindow(windowRect, PaintScene);
    ASSERT_TRUE(window != nullptr);

    RECT onScreen = frame;
    OffsetRect(&onScreen, windowRect.left, windowRect.top);
    RECT around = {0, 0, 200, 120};
    OffsetRect(&around, windowRect.left, windowRect.top);

    struct Case {
        int line;
        int rows;
        int steps;
    } cases[] = {{__LINE__, 1, 3}, {__LINE__, 7, 3}, {__LINE__, 60, 1}, {__LINE__, 10000, 2}};
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        int rows = c.rows < height ? c.rows : height;
        for (int s = 0; s < c.steps; s++) {
            SCOPED_TRACE(s);
            // Let the previous picture reach the screen before the window system moves it.
            std::vector<DWORD> before = ExpectedFrame(bits, width, height);
            ASSERT_TRUE(PumpUntil([&] { return ReadScreen(onScreen) == before; }));
            painted.clear();
            stream = ScrollStep(window, stream, bits, frame, c.rows);
            ASSERT_TRUE(stream != nullptr);

            HRGN update = CreateRectRgn(0, 0, 0, 0);
            GetUpdateRgn(window, update, FALSE);
            RECT strip = {frame.left, frame.bottom - rows, frame.right, frame.bottom};
            EXPECT_TRUE(RegionIsRect(update, strip)) << "more than the strip is to be painted";
            DeleteObject(update);

            UpdateWindow(window);
            ASSERT_EQ(1u, painted.size());
            EXPECT_EQ(strip.top, painted[0].top);
            EXPECT_EQ(strip.bottom, painted[0].bottom);

            std::vector<DWORD> want = ExpectedFrame(bits, width, height);
            EXPECT_TRUE(PumpUntil([&] { return ReadScreen(onScreen) == want; }))
                << "the frame on the screen differs from the frame bits";
            // Around the frame the window still shows its background.
            std::vector<DWORD> all = ReadScreen(around);
            int wrong = 0;
            for (int y = 0; y < 120; y++)
                for (int x = 0; x < 200; x++) {
                    POINT p = {x, y};
                    if (!PtInRect(&frame, p) && all[y * 200 + x] != kBackground) wrong++;
                }
            EXPECT_EQ(0, wrong);
        }
    }

    // Null bits and a null stream leave the window alone.
    painted.clear();
    EXPECT_EQ(stream, ScrollStep(window, stream, nullptr, frame, 1));
    EXPECT_EQ(nullptr, ScrollStep(window, nullptr, bits, frame, 1));
    RECT dirty;
    EXPECT_FALSE(GetUpdateRect(window, &dirty, FALSE));

    CloseTestWindow(window);
    DriveStreamDestroy(stream);
    FreeImage(bits);
}

}  // namespace
