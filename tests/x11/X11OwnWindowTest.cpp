// -window and -geometry: an ordinary top-level window that a window manager would manage
// (not override-redirect), 1280x720 or the size and place asked for, showing the frame;
// keys, buttons and pointer moves do not end it, and the window manager's close does.
// GoogleTest before Xlib, whose None macro would otherwise rename a GoogleTest type.
#include <gtest/gtest.h>

#include "core/SaverSettings.h"
#include "tests/linux/TestFiles.h"
#include "tests/x11/X11Rig.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

namespace {

const int kScreenWidth = 1920;
const int kScreenHeight = 1080;

// The program's top-level window, named as it names it; 0 while there is none.
Window ProgramWindow(Display* display) {
    Window root;
    Window parent;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count && !found; i++) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, children[i], &name) && name && std::string(name) == "Vellomar" &&
            XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
            found = children[i];
        }
        XFree(name);
    }
    XFree(children);
    return found;
}

void SendClose(Display* display, Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

}  // namespace

TEST(X11OwnWindow, AManagedWindowOfTheSizeAskedThatInputDoesNotEnd) {
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "1920x1080x24"));
    Display* display = server.display;
    std::string folder = MakeTestFolder("own-window");
    std::string bytes;
    for (int i = 0; i < 20000; i++) bytes += (char)(i * 13 + i / 256);
    WriteFile(folder + "/bytes", bytes);
    struct Case {
        int line;
        std::vector<std::string> arguments;
        RECT where;  // left, top, right, bottom on the screen
    } cases[] = {
        {__LINE__, {"-window"}, {0, 0, 1280, 720}},
        {__LINE__, {"--window", "-geometry", "400x300+50+60"}, {50, 60, 450, 360}},
        // -geometry alone gives -window; a minus counts from the far edge.
        {__LINE__, {"-geometry", "300x200-10-20"},
         {kScreenWidth - 310, kScreenHeight - 220, kScreenWidth - 10, kScreenHeight - 20}},
        {__LINE__, {"-window", "-geometry", "+100+0"}, {100, 0, 1380, 720}},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"-folder", folder, "-delay", "20"});
        SaverRun run = StartSaver(server, arguments);
        SaverScope runScope = {&run};
        Window window = 0;
        ASSERT_TRUE(WaitUntil([&] { return (window = ProgramWindow(display)) != 0; }, 5000)) << SaverErrors(run);
        XWindowAttributes attributes;
        ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
        EXPECT_FALSE(attributes.override_redirect);
        EXPECT_EQ(c.where.left, attributes.x);
        EXPECT_EQ(c.where.top, attributes.y);
        EXPECT_EQ(c.where.right - c.where.left, attributes.width);
        EXPECT_EQ(c.where.bottom - c.where.top, attributes.height);
        // It tells a window manager the size and place are the user's.
        XSizeHints hints = {};
        long supplied = 0;
        ASSERT_TRUE(XGetWMNormalHints(display, window, &hints, &supplied));
        EXPECT_EQ(c.arguments.size() > 1, (hints.flags & USPosition) != 0);
        // The frame's bytes come up in it, and keep moving after input.
        RECT frame = FrameRectFor(attributes.width, attributes.height, kWidthSetting.defaultValue, kHeightSetting.defaultValue);
        auto showsBytes = [&] {
            Picture shown = ReadWindow(display, window, frame);
            for (uint32_t pixel : shown.pixels) {
                if (pixel != 0xFFFFFF && pixel != 0) return true;
            }
            return false;
        };
        EXPECT_TRUE(WaitUntil(showsBytes, 5000)) << SaverErrors(run);
        EXPECT_FALSE(InputGrabbedElsewhere(display));
        MovePointer(display, c.where.left + 5, c.where.top + 5);
        MovePointer(display, c.where.left + 200, c.where.top + 150);
        PressKey(display, XK_q);
        PressKey(display, XK_space);
        ClickButton(display, 1);
        int status = -1;
        EXPECT_FALSE(WaitForExit(&run, 500, &status)) << "input ended it with " << status;
        Picture before = ReadWindow(display, window, frame);
        EXPECT_TRUE(WaitUntil([&] { return ReadWindow(display, window, frame).pixels != before.pixels; }, 2000))
            << "the picture stopped";
        // The window manager's close ends it.
        SendClose(display, window);
        EXPECT_TRUE(WaitForExit(&run, 3000, &status));
        EXPECT_EQ(0, status);
        EXPECT_TRUE(WaitUntil([&] { return ProgramWindow(display) == 0; }, 2000));
    }
    StopXServer(&server);
}
