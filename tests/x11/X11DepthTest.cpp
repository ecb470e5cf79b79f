// On a display of 8 bits per pixel the saver shows the colour-depth message instead of
// the frame: light words on the dark (the screen's white on its black, as a colour map
// has them), broken between words, each line centred, the lines centred in the window,
// and no frame-rate meter over it.
// GoogleTest before Xlib, whose None macro would otherwise rename a GoogleTest type.
#include <gtest/gtest.h>

#include "core/ColorDepthText.h"
#include "linux/MessagePicture.h"
#include "tests/linux/MessageShape.h"
#include "tests/x11/X11Rig.h"

#include <X11/keysym.h>

#include <stdlib.h>

namespace {

// The lines of text on a picture: runs of rows with a lit pixel.
int InkLines(const Picture& picture) {
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < picture.height; y++) {
        bool lit = false;
        for (int x = 0; x < picture.width && !lit; x++) {
            lit = (picture.At(x, y) >> 8 & 0xff) >= 0x80;
        }
        lines += lit && !inLine;
        inLine = lit;
    }
    return lines;
}

}  // namespace

TEST(X11Depth, EightBitsShowTheMessage) {
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "640x480x8"));
    Display* display = server.display;
    std::string folder = MakeTestFolder("depth");
    SaverRun run = StartSaver(server, {"-folder", folder, "-fps"});
    SaverScope runScope = {&run};
    RECT all = {0, 0, 640, 480};
    Picture shown;
    ASSERT_TRUE(WaitUntil(
        [&] {
            shown = ReadScreen(display, all);
            return ShowsMessage(shown);
        },
        5000))
        << SaverErrors(run);
    // Some steps' time for a meter to come, which must not.
    usleep(1200000);
    shown = ReadScreen(display, all);
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++) {
            uint32_t pixel = shown.At(x, y);
            ASSERT_TRUE(pixel == 0xFFFFFF || pixel == 0) << x << "," << y;
        }
    }
    MessageShape shape = MeasureMessage(shown);
    ASSERT_GE(shape.right, 0) << "no text";
    EXPECT_GT(shape.right - shape.left, 300);
    EXPECT_LE(abs(shape.left - (639 - shape.right)), 6);   // centred (a glyph's own margins aside)
    EXPECT_LE(abs(shape.top - (479 - shape.bottom)), 40);  // the lines centred in the window
    // Nothing in the lower left corner, where the meter would be.
    for (int y = 400; y < 480; y++) {
        for (int x = 0; x < 200; x++) {
            ASSERT_EQ(0u, shown.At(x, y)) << x << "," << y;
        }
    }
    // In a narrow window the text breaks between words, each line centred on its own.
    Window narrow = XCreateSimpleWindow(display, DefaultRootWindow(display), 30, 200, 150, 120, 0, 0, 0);
    XMapWindow(display, narrow);
    XSync(display, False);
    char id[32];
    snprintf(id, sizeof id, "0x%lx", narrow);
    SaverRun preview = StartSaver(server, {"-window-id", id, "-folder", folder});
    SaverScope previewScope = {&preview};
    RECT inside = {0, 0, 150, 120};
    Picture lines;
    ASSERT_TRUE(WaitUntil(
        [&] {
            lines = ReadWindow(display, narrow, inside);
            return MeasureMessage(lines).lit > 0;
        },
        5000));
    // Lines: runs of pixel rows with text; each is centred on its own.
    int lineCount = 0;
    int lineLeft = 150, lineRight = -1;
    for (int y = 0; y <= 120; y++) {
        int first = -1, last = -1;
        for (int x = 0; y < 120 && x < 150; x++) {
            if (lines.At(x, y) != 0) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        if (first >= 0) {
            lineLeft = first < lineLeft ? first : lineLeft;
            lineRight = last > lineRight ? last : lineRight;
        } else if (lineRight >= 0) {
            lineCount++;
            EXPECT_LE(abs(lineLeft - (149 - lineRight)), 6) << "line " << lineCount;
            lineLeft = 150;
            lineRight = -1;
        }
    }
    EXPECT_GE(lineCount, 3);  // about 90 characters in lines of about 25
    EXPECT_EQ(0u, lines.At(0, 0));
    EndSaver(&preview);

    PressKey(display, XK_space);
    int status = -1;
    EXPECT_TRUE(WaitForExit(&run, 3000, &status));
    EXPECT_EQ(0, status);
    EndSaver(&run);
    StopXServer(&server);
}

TEST(X11Depth, TheMessageFitsThePreviewAndA4KScreenInEitherFont) {
    // The longest message, in the smallest preview and over a 4K screen, drawn by the
    // program in each of two fonts of different widths and line heights: every line
    // whole (no ink at the window's edges, the lines centred to within a line's height),
    // as many lines as the layout in that font gives for the whole text.
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "3840x2160x8"));
    Display* display = server.display;
    std::string folder = MakeTestFolder("depth");
    Window preview = XCreateSimpleWindow(display, DefaultRootWindow(display), 30, 200, 150, 120, 0, 0, 0);
    XMapWindow(display, preview);
    XSync(display, False);
    char id[32];
    snprintf(id, sizeof id, "0x%lx", preview);
    struct Font {
        const char* family;
        const char* file;
    } fonts[] = {{"DejaVu Sans", VELLOMAR_FONTCONFIG_DEJAVU}, {"Noto Sans", VELLOMAR_FONTCONFIG_NOTO}};
    struct Case {
        int line;
        bool inPreview;
        int width;
        int height;
    } cases[] = {{__LINE__, true, 150, 120}, {__LINE__, false, 3840, 2160}};
    // The test's own layout in each font; the rig's font again for the tests after.
    const char* pinned = getenv("FONTCONFIG_FILE");
    std::string rigFont = pinned ? pinned : "";
    for (const Font& f : fonts) {
        setenv("FONTCONFIG_FILE", f.file, 1);
        TextFont font = {};
        for (const Case& c : cases) {
            const testing::ScopedTrace row(__FILE__, c.line, f.family);
            MessageLayout layout;
            ASSERT_TRUE(LayOutMessage(&font, kColorDepthText, c.width, c.height, &layout));
            ASSERT_EQ("", layout.ellipsis) << "the whole text fits";
            std::vector<std::string> arguments = {"-folder", folder};
            if (c.inPreview) {
                arguments.insert(arguments.begin(), {"-window-id", id});
                XClearWindow(display, preview);  // no earlier run's words
                XSync(display, False);
            }
            SaverRun run = StartSaver(server, arguments, {std::string("FONTCONFIG_FILE=") + f.file});
            SaverScope runScope = {&run};
            RECT all = {0, 0, c.width, c.height};
            Picture shown;
            ASSERT_TRUE(WaitUntil(
                [&] {
                    shown = c.inPreview ? ReadWindow(display, preview, all) : ReadScreen(display, all);
                    return ShowsMessage(shown) && InkLines(shown) == (int)layout.lines.size();
                },
                5000))
                << InkLines(shown) << " lines of " << layout.lines.size() << SaverErrors(run);
            MessageShape shape = MeasureMessage(shown);
            EXPECT_GT(shape.top, 0);
            EXPECT_LT(shape.bottom, c.height - 1);
            EXPECT_GT(shape.left, 0);
            EXPECT_LT(shape.right, c.width - 1);
            EXPECT_LE(abs(shape.top - (c.height - 1 - shape.bottom)), layout.lineHeight);
            EndSaver(&run);
        }
        TextFontClose(&font);
    }
    if (pinned) {
        setenv("FONTCONFIG_FILE", rigFont.c_str(), 1);
    } else {
        unsetenv("FONTCONFIG_FILE");
    }
    StopXServer(&server);
}
