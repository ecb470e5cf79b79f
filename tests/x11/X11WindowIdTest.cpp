// The framework's modes and the command line's refusals. -window-id draws into a window
// that the test makes, at its place in it, reads no input and opens no window of its own;
// it ends with a signal, or when the window goes. A bad command line gets a clear error
// and status 2.
// GoogleTest before Xlib, whose None macro would otherwise rename a GoogleTest type.
#include <gtest/gtest.h>

#include "core/Version.h"
#include "tests/x11/X11Rig.h"

#include <X11/keysym.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

std::string MakeFolder() {
    std::string folder = MakeTestFolder("window-id");
    FILE* file = fopen((folder + "/bytes").c_str(), "wb");
    for (int i = 0; i < 5000; i++) {
        fputc((i * 11) & 0xFF, file);
    }
    fclose(file);
    return folder;
}

// Top-level windows that are viewable.
int ViewableWindows(Display* display) {
    Window root;
    Window parent;
    Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    int viewable = 0;
    for (unsigned i = 0; i < count; i++) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
            viewable++;
        }
    }
    if (children) XFree(children);
    return viewable;
}

}  // namespace

TEST(X11WindowId, DrawsIntoTheWindowGivenAndLeavesInputAlone) {
    std::string folder = MakeFolder();
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "640x480x24"));
    Display* display = server.display;
    PaintDesktop(&server);
    const int kWidth = 300;
    const int kHeight = 200;
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 110, 70, kWidth, kHeight, 0, 0,
                                        0x123456);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    XSync(display, False);
    ASSERT_EQ(1, ViewableWindows(display));

    char id[32];
    snprintf(id, sizeof id, "0x%lx", window);
    SaverRun run = StartSaver(server, {"--window-id", id, "-folder", folder, "-delay", "30000", "-rows",
                                       "10000", "-width", "50", "-height", "40"});
    SaverScope runScope = {&run};
    RECT frame = FrameRectFor(kWidth, kHeight, 50, 40);
    int w = frame.right - frame.left;
    int h = frame.bottom - frame.top;
    FrameModel model;
    ASSERT_TRUE(FrameModelStart(&model, folder, w, h, 10000));
    Picture expected = FramePicture(model.bits, w, h, display);
    FrameModelEnd(&model);
    std::string where;
    EXPECT_TRUE(WaitUntil([&] { return SamePicture(expected, ReadWindow(display, window, frame), &where); },
                          5000))
        << where << SaverErrors(run);
    // No desktop grab is allowed (no framework settings): black around the frame.
    RECT all = {0, 0, kWidth, kHeight};
    Picture shown = ReadWindow(display, window, all);
    for (int y = 0; y < kHeight; y++) {
        for (int x = 0; x < kWidth; x++) {
            bool inFrame = x >= frame.left && x < frame.right && y >= frame.top && y < frame.bottom;
            if (!inFrame && shown.At(x, y) != 0) {
                ADD_FAILURE() << "not black at " << x << "," << y;
                y = kHeight;
                break;
            }
        }
    }

    // Input is the framework's: nothing of it ends the program, and it grabs nothing.
    EXPECT_FALSE(InputGrabbedElsewhere(display));
    PressKey(display, XK_q);
    ClickButton(display, 1);
    MovePointer(display, 10, 10);
    MovePointer(display, 400, 300);
    int status = -1;
    EXPECT_FALSE(WaitForExit(&run, 500, &status));
    EXPECT_EQ(1, ViewableWindows(display));

    // A window that changes its size gets the frame laid out anew, centred in the new size.
    XResizeWindow(display, window, 200, 150);
    XSync(display, False);
    RECT resized = FrameRectFor(200, 150, 50, 40);
    EXPECT_TRUE(WaitUntil(
        [&] {
            RECT inside = {0, 0, 200, 150};
            Picture now = ReadWindow(display, window, inside);
            RECT lit = {200, 150, -1, -1};
            for (int y = 0; y < 150; y++) {
                for (int x = 0; x < 200; x++) {
                    if (now.At(x, y) != 0) {
                        lit = {x < lit.left ? x : lit.left, y < lit.top ? y : lit.top,
                               x + 1 > lit.right ? x + 1 : lit.right, y + 1 > lit.bottom ? y + 1 : lit.bottom};
                    }
                }
            }
            return lit.left == resized.left && lit.top == resized.top && lit.right == resized.right &&
                   lit.bottom == resized.bottom;
        },
        3000));

    // The framework ends it with a signal.
    kill(run.pid, SIGTERM);
    EXPECT_TRUE(WaitForExit(&run, 3000, &status));
    EndSaver(&run);

    // A preview whose window is destroyed ends by itself, quietly.
    run = StartSaver(server, {"-window-id", id, "-folder", folder, "-delay", "5"});
    Picture before = ReadWindow(display, window, resized);
    EXPECT_TRUE(WaitUntil([&] { return !SamePicture(before, ReadWindow(display, window, resized), &where); },
                          5000));
    XDestroyWindow(display, window);
    XSync(display, False);
    EXPECT_TRUE(WaitForExit(&run, 3000, &status));
    EXPECT_EQ(0, status);
    EXPECT_EQ("", SaverErrors(run));
    EndSaver(&run);
    StopXServer(&server);
}

TEST(X11CommandLine, BadInputGetsItsErrorAndStatus2) {
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "320x240x24"));
    std::string folder = MakeFolder();
    std::string file = folder + "/bytes";
    std::string fifo = MakeTestFolder("fifo") + "/pipe";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
    std::string fifoError = "vellomar: '" + fifo + "' is not a folder";
    struct Case {
        int line;
        std::vector<std::string> arguments;
        bool display;
        int status;
        const char* error;  // the first line on stderr
    } cases[] = {
        {__LINE__, {"-fast"}, true, 2, "vellomar: unknown option '-fast'"},
        {__LINE__, {"-delay", "soon"}, true, 2, "vellomar: -delay wants a whole number, not 'soon'"},
        {__LINE__, {"--rows"}, true, 2, "vellomar: --rows needs a value"},
        {__LINE__, {"-window-id", "0x1fffff0"}, true, 2, "vellomar: there is no window 0x1fffff0"},
        {__LINE__, {"-window-id", "zero"}, true, 2, "vellomar: -window-id wants a window id, not 'zero'"},
        {__LINE__, {"-folder", "/no/such/folder"}, true, 2, "vellomar: there is no folder '/no/such/folder'"},
        {__LINE__, {"-folder", file}, true, 2, nullptr},
        {__LINE__, {"-folder", fifo}, true, 2, fifoError.c_str()},
        {__LINE__, {"-folder", "/dev/null"}, true, 2, "vellomar: '/dev/null' is not a folder"},
        {__LINE__, {"-folder", "/no/\x1b[2J\x9b"}, true, 2, "vellomar: there is no folder '/no/\\x1b[2J\\x9b'"},
        {__LINE__, {"-folder", folder}, false, 2,
         "vellomar: no display is set (neither $WAYLAND_DISPLAY nor $DISPLAY)"},
        {__LINE__, {"-display", "unix:65000", "-folder", folder}, true, 2,
         "vellomar: cannot open the display 'unix:65000'"},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        std::string out;
        std::string errors;
        EXPECT_EQ(c.status, RunSaverToEnd(c.display ? &server : nullptr, c.arguments, &out, &errors));
        EXPECT_EQ("", out);
        if (c.error) {
            EXPECT_EQ(c.error, errors.substr(0, errors.find('\n')));
        } else {
            EXPECT_EQ("vellomar: '" + file + "' is a file, not a folder\n", errors);
        }
    }
    // $XSCREENSAVER_WINDOW that names no window is refused the same way.
    std::string out;
    std::string errors;
    setenv("XSCREENSAVER_WINDOW", "junk", 1);
    EXPECT_EQ(2, RunSaverToEnd(&server, {"-root", "-folder", folder}, &out, &errors));
    unsetenv("XSCREENSAVER_WINDOW");
    EXPECT_EQ("vellomar: XSCREENSAVER_WINDOW is no window id: 'junk'\n", errors);
    // -help: the usage on stdout, status 0, also without a display.
    EXPECT_EQ(0, RunSaverToEnd(nullptr, {"--help"}, &out, &errors));
    EXPECT_EQ(0u, out.find("usage: vellomar"));
    EXPECT_EQ("", errors);
    EXPECT_EQ(0, RunSaverToEnd(nullptr, {"-version"}, &out, &errors));
    EXPECT_EQ("vellomar " VELLOMAR_VERSION_TEXT "\n", out);
    EXPECT_EQ("", errors);
    StopXServer(&server);
}
