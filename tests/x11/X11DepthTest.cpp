// On a display of 8 bits per pixel the saver shows the colour-depth message instead of
// the frame: light words on the dark (the screen's white on its black, as a colour map
// has them), broken between words, each line centred, the lines centred in the window,
// and no frame-rate meter over it.
// GoogleTest before Xlib, whose None macro would otherwise rename a GoogleTest type.
#include <gtest/gtest.h>

#include "tests/linux/MessageShape.h"
#include "tests/x11/X11Rig.h"

#include <X11/keysym.h>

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
