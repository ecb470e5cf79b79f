// Each reason a folder cannot be shown, told under the framework in the window instead of
// the picture: light words on the dark, a line of them a fixed share of the window's
// height (legible at 4K as in a small window), and the words saying what is wrong.
// GoogleTest before Xlib, whose None macro would otherwise rename a GoogleTest type.
#include <gtest/gtest.h>

#include "tests/linux/MessageShape.h"
#include "tests/linux/TestFiles.h"
#include "tests/x11/X11Rig.h"

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A user of no account on these machines, with no process of its own: root reads any
// folder, whatever its mode.
const char kLoner[] = "54321";

// The rows of the first run of lit rows from the top: the first line's strokes.
int FirstLineRows(const Picture& picture) {
    int rows = 0;
    for (int y = 0; y < picture.height; y++) {
        bool lit = false;
        for (int x = 0; x < picture.width && !lit; x++) {
            lit = (picture.At(x, y) >> 8 & 0xff) >= 0x80;
        }
        if (lit) {
            rows++;
        } else if (rows > 0) {
            break;
        }
    }
    return rows;
}

}  // namespace

TEST(X11Message, EachCauseIsToldLegiblyOnTheDark) {
    std::string program = ProgramForAnyone();
    std::string file = MakeTestFolder("given-a-file") + "/notes.txt";
    WriteFile(file, "a file, not a folder");
    std::string empty = MakeTestFolder("empty");
    std::string closed = MakeTestFolder("closed");
    WriteFile(closed + "/bytes", std::string(3000, '\x41'));
    ASSERT_EQ(0, chmod(closed.c_str(), 0700));
    struct Cause {
        int line;
        std::string folder;
        bool loner;  // run as kLoner
        const char* words;
    } causes[] = {
        {__LINE__, "/no/such/folder", false, "there is no such folder"},
        {__LINE__, file, false, "it is a file, not a folder"},
        {__LINE__, empty, false, "there is nothing to show in it"},
        {__LINE__, closed, true, "you have no permission to read it"},
    };
    struct Size {
        const char* screen;
        int width;
        int height;
    } sizes[] = {{"400x300x24", 400, 300}, {"3840x2160x24", 3840, 2160}};
    for (const Size& size : sizes) {
        XServer server;
        XServerScope serverScope = {&server};
        // -ac: the server takes the other user's connection.
        ASSERT_TRUE(StartXServer(&server, size.screen, {"-ac"}));
        for (const Cause& c : causes) {
            const testing::ScopedTrace row(__FILE__, c.line, std::string(size.screen) + " " + c.words);
            std::vector<std::string> wrapper;
            if (c.loner) {
                wrapper = {"setpriv", std::string("--reuid=") + kLoner, std::string("--regid=") + kLoner,
                           "--clear-groups", "--"};
            }
            // On the root window, as under the framework, which shows it on every screen.
            SaverRun run = StartSaver(server, {"-root", "-folder", c.folder, "-fps"}, {"ASAN_OPTIONS=detect_leaks=0"},
                                      wrapper, c.loner ? program : "");
            SaverScope runScope = {&run};
            std::string told = "vellomar: cannot read the folder '" + c.folder + "': " + c.words + "\n";
            EXPECT_TRUE(WaitUntil([&] { return SaverErrors(run) == told; }, 5000)) << SaverErrors(run);
            RECT all = {0, 0, size.width, size.height};
            Picture shown;
            // Read once it is drawn whole: at 4K the bands of a message go to the server one
            // after the other, and a read between them sees a part.
            EXPECT_TRUE(WaitUntil([&] {
                Picture first = ReadScreen(server.display, all);
                usleep(100000);
                shown = ReadScreen(server.display, all);
                return ShowsMessage(shown) && first.pixels == shown.pixels;
            }, 5000));
            // It stays, with no meter over it: the same pixels a while later.
            usleep(1200000);
            Picture later = ReadScreen(server.display, all);
            EXPECT_TRUE(later.pixels == shown.pixels) << "the message did not stay";
            MessageShape shape = MeasureMessage(later);
            long pixels = (long)size.width * size.height;
            EXPECT_GE(shape.dark * 100L, pixels * 95) << "not dark";
            // A line's strokes from the tallest letter to the lowest: about 1/30 of the
            // height (the font's size) at 4K, never smaller than a small desktop font.
            int rows = FirstLineRows(later);
            EXPECT_GE(rows, size.height / 60 > 10 ? size.height / 60 : 10) << rows << " rows";
            EXPECT_LE(rows, size.height / 20 > 20 ? size.height / 20 : 20) << rows << " rows";
            // The lines about the middle.
            EXPECT_LE(abs(shape.top - (size.height - 1 - shape.bottom)), size.height / 10)
                << shape.top << ".." << shape.bottom;
        }
    }
}
