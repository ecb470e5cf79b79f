// The saver's step on a real window, over the model stepped from the drive's reader: a
// step that waits for its strip leaves the window alone; one that moves the picture
// leaves only the new strip to be painted, and once it is painted the frame on the X
// screen shows exactly the frame bits.
#include "windows/BitmapPainter.h"
#include "core/FrameBits.h"
#include "core/SaverModel.h"
#include "windows/SaverState.h"
#include "windows/SaverStep.h"
#include "platform/testing/TestDrive.h"
#include "tests/imaging/ImagingRig.h"
#include "tests/saver/TestDriveFiles.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

const DWORD kBackground = 0x203040;

std::vector<RECT> painted;  // rcPaint of every paint since the last clear

// The model's frame store as the screen shows it, one row at a time from the top: the
// white rows white, the others the row that FrameStoreRowFromTop names. A paint of its
// own, so that a fault in the step does not hide behind the same fault in the painting.
void PaintScene(HWND window, HDC dc, const PAINTSTRUCT& ps) {
    painted.push_back(ps.rcPaint);
    const FrameStore& store = SaverState.model.frame;
    const RECT& f = SaverState.model.frameRect;
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(RGB(0x20, 0x30, 0x40));
    // Everything but the frame gets the background; the frame gets the frame bits.
    HRGN outside = CreateRectRgnIndirect(&client);
    HRGN inside = CreateRectRgnIndirect(&f);
    CombineRgn(outside, outside, inside, RGN_DIFF);
    FillRgn(dc, outside, brush);
    DeleteObject(outside);
    DeleteObject(inside);
    DeleteObject(brush);
    for (int top = 0; top < store.height; top++) {
        RECT line = {f.left, f.top + top, f.right, f.top + top + 1}, part;
        if (!IntersectRect(&part, &line, &ps.rcPaint)) continue;
        int w = part.right - part.left;
        if (top < store.whiteRows) {
            FillRect(dc, &part, (HBRUSH)GetStockObject(WHITE_BRUSH));
        } else {
            PaintDIB(dc, 24, nullptr, 0, FrameStoreRowFromTop(&store, top), store.width, 1,
                     part.left, part.top, w, 1, part.left - f.left, 0, w, 1);
        }
    }
}

// The frame store as screen pixels, row by row from the top.
std::vector<DWORD> ExpectedFrame(const FrameStore& store) {
    std::vector<DWORD> out;
    for (int top = 0; top < store.height; top++) {
        const BYTE* row = FrameStoreRowFromTop(&store, top);
        for (int x = 0; x < store.width; x++)
            out.push_back(top < store.whiteRows ? 0xFFFFFF
                                                : row[3 * x] | row[3 * x + 1] << 8 | (DWORD)row[3 * x + 2] << 16);
    }
    return out;
}

bool RegionIsRect(HRGN region, const RECT& rect) {
    HRGN want = CreateRectRgnIndirect(&rect);
    bool same = EqualRgn(region, want) != 0;
    DeleteObject(want);
    return same;
}

// Steps as the step and catch-up timers do until a step moves the picture (the model
// owes none); every step before it must leave the window alone. False after 5 seconds.
bool StepUntilMoved(HWND window) {
    DWORD until = GetTickCount() + 5000;
    for (;;) {
        SaverStep(window);
        if (!SaverState.model.owedStep) return true;
        RECT dirty;
        EXPECT_FALSE(GetUpdateRect(window, &dirty, FALSE)) << "a waiting step invalidated the window";
        if ((int)(GetTickCount() - until) > 0) return false;
        Sleep(1);
    }
}

TEST(SaverStep, OnlyTheStripIsRepaintedAndTheScreenMatchesTheBits) {
    ASSERT_TRUE(TestDriveReset('T'));
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (char)(i * 7 + i / 251);
    ASSERT_TRUE(TestWriteFile("T:\\a.bin", bytes.substr(0, 70000)));
    ASSERT_TRUE(TestWriteFile("T:\\b.bin", bytes.substr(70000)));

    // An odd frame width, so that the rows carry padding.
    const int width = 101, height = 60;
    const RECT frame = {20, 30, 20 + width, 30 + height};
    RECT windowRect = {100, 80, 300, 200};
    SaverModel& model = SaverState.model;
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
        model.source = TestDriveFiles();
        SaverModelStart(&model, {5, c.rows, 'T', 100, 100}, 32);
        SaverModelLayOut(&model, frame);
        ASSERT_TRUE(EqualRect(&frame, &model.frameRect));
        ASSERT_TRUE(model.frame.bits != nullptr);
        InvalidateRect(window, nullptr, FALSE);  // the new frame, white
        int rows = c.rows < height ? c.rows : height;
        for (int s = 0; s < c.steps; s++) {
            SCOPED_TRACE(s);
            // Let the previous picture reach the screen before the window system moves it.
            std::vector<DWORD> before = ExpectedFrame(model.frame);
            ASSERT_TRUE(PumpUntil([&] { return ReadScreen(onScreen) == before; }));
            painted.clear();
            ASSERT_TRUE(StepUntilMoved(window)) << "the reader never had the strip";

            HRGN update = CreateRectRgn(0, 0, 0, 0);
            GetUpdateRgn(window, update, FALSE);
            RECT strip = {frame.left, frame.bottom - rows, frame.right, frame.bottom};
            EXPECT_TRUE(RegionIsRect(update, strip)) << "more than the strip is to be painted";
            DeleteObject(update);

            UpdateWindow(window);
            ASSERT_EQ(1u, painted.size());
            EXPECT_EQ(strip.top, painted[0].top);
            EXPECT_EQ(strip.bottom, painted[0].bottom);

            std::vector<DWORD> want = ExpectedFrame(model.frame);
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
        SaverModelFree(&model);
        model = SaverModel{};
    }

    // No frame bits (before the lay-out) and no reader (a palette display's): the step
    // leaves the window alone and owes nothing.
    ASSERT_TRUE(PumpUntil([&] {
        RECT dirty;
        return !GetUpdateRect(window, &dirty, FALSE);
    }));
    model.source = TestDriveFiles();
    SaverModelStart(&model, {5, 1, 'T', 100, 100}, 32);
    SaverStep(window);
    EXPECT_EQ(0, model.owedStep);
    SaverModelFree(&model);
    model = SaverModel{};
    model.source = TestDriveFiles();
    SaverModelStart(&model, {5, 1, 'T', 100, 100}, 8);
    SaverModelLayOut(&model, frame);
    SaverStep(window);
    EXPECT_EQ(0, model.owedStep);
    RECT dirty;
    EXPECT_FALSE(GetUpdateRect(window, &dirty, FALSE));
    EXPECT_FALSE(SaverState.catchingUp);

    SaverModelFree(&model);
    model = SaverModel{};
    CloseTestWindow(window);
}

}  // namespace
