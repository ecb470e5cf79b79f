// Frame rect and band rectangles for the client sizes and settings a saver meets.
#include "core/FrameLayout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// RECT lives in the global namespace, so its operators must too for the lookup to find them.
static bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream& operator<<(std::ostream& out, const RECT& r) {
    return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

const RECT kEmpty = {0, 0, 0, 0};

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

struct LayoutCase {
    int line;
    int cw, ch, width, height;
    RECT frame, left, right, top, bottom;  // kEmpty: any empty rectangle
};

void ExpectBand(const char* name, const RECT& expected, const RECT& got, int line) {
    if (expected == kEmpty)
        EXPECT_TRUE(IsEmpty(got)) << name << " band, row at line " << line << ": " << got;
    else
        EXPECT_EQ(expected, got) << name << " band, row at line " << line;
}

TEST(FrameLayout, CentresTheFrameAndSurroundsItWithBands) {
    const LayoutCase cases[] = {
        {__LINE__, 1024, 768, 80, 100, {102, 0, 921, 768},
         {0, 0, 102, 768}, {921, 0, 1024, 768}, kEmpty, kEmpty},
        {__LINE__, 800, 600, 50, 50, {200, 150, 600, 450},
         {0, 0, 200, 600}, {600, 0, 800, 600}, {0, 0, 800, 150}, {0, 450, 800, 600}},
        {__LINE__, 152, 112, 80, 100, {15, 0, 136, 112},
         {0, 0, 15, 112}, {136, 0, 152, 112}, kEmpty, kEmpty},
        // No client width: the frame is raised to 1 pixel and (0 - 1) / 2 truncates to 0.
        {__LINE__, 0, 100, 80, 50, {0, 25, 1, 75},
         kEmpty, kEmpty, {0, 0, 0, 25}, {0, 75, 0, 100}},
        // 50 * 1 / 100 is 0, raised to 1; the odd leftover goes to the right.
        {__LINE__, 50, 40, 1, 100, {24, 0, 25, 40},
         {0, 0, 24, 40}, {25, 0, 50, 40}, kEmpty, kEmpty},
        {__LINE__, 1024, 768, 100, 100, {0, 0, 1024, 768}, kEmpty, kEmpty, kEmpty, kEmpty},
        // Odd leftover in both directions: the extra pixel lies right of and below.
        {__LINE__, 101, 11, 50, 50, {25, 3, 75, 8},
         {0, 0, 25, 11}, {75, 0, 101, 11}, {0, 0, 101, 3}, {0, 8, 101, 11}},
    };
    for (const LayoutCase& c : cases) {
        RECT frame = LayoutFrameRect(c.cw, c.ch, c.width, c.height);
        EXPECT_EQ(c.frame, frame) << "row at line " << c.line;
        RECT client = {0, 0, c.cw, c.ch};
        BandRects bands = LayoutBandRects(client, frame);
        ExpectBand("left", c.left, bands.left, c.line);
        ExpectBand("right", c.right, bands.right, c.line);
        ExpectBand("top", c.top, bands.top, c.line);
        ExpectBand("bottom", c.bottom, bands.bottom, c.line);
    }
}

TEST(FrameLayout, BandsFollowAClientAreaAwayFromTheScreenOrigin) {
    // A preview child whose client area starts at (300, 200) on the screen.
    RECT frame = LayoutFrameRect(152, 112, 50, 50);
    ASSERT_EQ((RECT{38, 28, 114, 84}), frame);
    RECT client = {300, 200, 452, 312};
    BandRects bands = LayoutBandRects(client, frame);
    EXPECT_EQ((RECT{300, 200, 338, 312}), bands.left);
    EXPECT_EQ((RECT{414, 200, 452, 312}), bands.right);
    EXPECT_EQ((RECT{300, 200, 452, 228}), bands.top);
    EXPECT_EQ((RECT{300, 284, 452, 312}), bands.bottom);
}

}  // namespace

namespace {

// How many times each client pixel of `client` (client coordinates) is covered by the
// frame and by the bands (screen coordinates, `origin` the client's screen position):
// the frame and the bands may only meet where two bands share a corner.
std::string CoverageFault(const RECT& client, POINT origin, const RECT& frame, const BandRects& bands) {
    const RECT* parts[] = {&bands.left, &bands.right, &bands.top, &bands.bottom};
    auto inside = [](const RECT& r, int x, int y) {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    for (int y = client.top; y < client.bottom; y++) {
        for (int x = client.left; x < client.right; x++) {
            bool inFrame = inside(frame, x, y);
            int bandsHere = 0;
            for (const RECT* r : parts) bandsHere += inside(*r, x + origin.x, y + origin.y);
            if (inFrame == (bandsHere > 0)) {
                std::ostringstream text;
                text << "client pixel (" << x << ", " << y << ") is in the frame " << inFrame
                     << " and in " << bandsHere << " bands";
                return text.str();
            }
        }
    }
    return "";
}

}  // namespace

TEST(FrameLayout, TheFullScreenFrameIsCentredOnThePrimaryMonitor) {
    // The full-screen window spans the virtual screen; the primary monitor's top-left is
    // the screen origin. Sizes are small so that every pixel can be checked for coverage.
    struct Case {
        int line;
        const char* what;
        RECT virtualScreen;
        RECT primary;
        int width, height;
        RECT frame;  // client coordinates
    } cases[] = {
        {__LINE__, "one monitor", {0, 0, 80, 60}, {0, 0, 80, 60}, 80, 100, {8, 0, 72, 60}},
        {__LINE__, "a second one to the right, smaller", {0, 0, 144, 60}, {0, 0, 80, 60}, 80, 100,
         {8, 0, 72, 60}},
        {__LINE__, "a second one to the left", {-64, 0, 80, 60}, {0, 0, 80, 60}, 80, 100,
         {72, 0, 136, 60}},
        {__LINE__, "a second one above, taller virtual screen", {0, -90, 80, 60}, {0, 0, 80, 60}, 50,
         50, {20, 105, 60, 135}},
        {__LINE__, "left and above, the primary the smaller one", {-120, -30, 80, 60},
         {0, 0, 80, 60}, 50, 50, {140, 45, 180, 75}},
        {__LINE__, "full size on the primary", {-64, 0, 80, 60}, {0, 0, 80, 60}, 100, 100,
         {64, 0, 144, 60}},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, testing::Message() << c.what);
        const RECT& v = c.virtualScreen;
        RECT area = LayoutArea(v, c.primary, false);
        RECT frame = LayoutFrameRectIn(area, c.width, c.height);
        EXPECT_EQ(c.frame, frame);
        RECT client = {0, 0, v.right - v.left, v.bottom - v.top};
        BandRects bands = LayoutBandRects(v, frame);
        EXPECT_EQ("", CoverageFault(client, POINT{v.left, v.top}, frame, bands));
    }
}

TEST(FrameLayout, APreviewChildUsesItsWholeClientArea) {
    // A preview on a second monitor, or across two: its own client area, as on one.
    for (RECT onScreen : {RECT{300, 200, 452, 312}, RECT{-100, 50, 52, 162}, RECT{1000, 0, 1152, 112}}) {
        SCOPED_TRACE(testing::Message() << onScreen);
        RECT frame = LayoutFrameRectIn(LayoutArea(onScreen, RECT{0, 0, 800, 600}, true), 50, 50);
        EXPECT_EQ((RECT{38, 28, 114, 84}), frame);
    }
}

TEST(FrameLayout, ClipKeepsTheCommonPixelsOnly) {
    struct Case {
        int line;
        RECT a;
        RECT b;
        bool shared;
        RECT common;
    } cases[] = {
        {__LINE__, {0, 0, 10, 10}, {5, 2, 20, 8}, true, {5, 2, 10, 8}},
        {__LINE__, {5, 2, 20, 8}, {0, 0, 10, 10}, true, {5, 2, 10, 8}},
        {__LINE__, {0, 0, 10, 10}, {2, 3, 4, 5}, true, {2, 3, 4, 5}},
        {__LINE__, {0, 0, 10, 10}, {10, 0, 20, 10}, false, {}},  // touching at an edge
        {__LINE__, {0, 0, 10, 10}, {0, 10, 10, 20}, false, {}},
        {__LINE__, {0, 0, 10, 10}, {30, 30, 40, 40}, false, {}},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        RECT common;
        EXPECT_EQ(c.shared, ClipRect(c.a, c.b, &common));
        if (c.shared) {
            EXPECT_EQ(c.common, common);
        }
    }
}
