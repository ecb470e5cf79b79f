// What the program's reader cannot get is told as a folder that cannot be read is told:
// once on standard error and in the window instead of the picture, where no capture is
// written. Too few descriptors for a deep folder (the walk keeps one open per level), and
// no reader at all (its thread cannot be had: here a user allowed no further process).
// GoogleTest before Xlib, whose None macro would otherwise rename a GoogleTest type.
#include <gtest/gtest.h>

#include "tests/linux/TestFiles.h"

#include "tests/linux/MessageShape.h"
#include "tests/x11/X11Rig.h"

#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

const int kScreenWidth = 320;
const int kScreenHeight = 240;
// A user of no account on these machines, with no process of its own.
const char kLoner[] = "54321";

// Light words on the dark, and nothing else.
bool ShowsMessage(Display* display) {
    RECT all = {0, 0, kScreenWidth, kScreenHeight};
    return ShowsMessage(ReadScreen(display, all));
}

// A file of bytes at the top and another eleven folders down.
std::string DeepFolder() {
    std::string folder = MakeTestFolder("deep");
    WriteFile(folder + "/top", std::string(3000, '\x41'));
    std::string level = folder;
    for (int i = 1; i <= 11; i++) {
        level += "/" + std::to_string(i);
        EXPECT_EQ(0, mkdir(level.c_str(), 0755));
    }
    WriteFile(level + "/deep", std::string(3000, '\x42'));
    return folder;
}

}  // namespace

TEST(X11ReadProblem, WhatTheReaderCannotGetIsTold) {
    std::string deep = DeepFolder();
    std::string program = ProgramForAnyone();
    struct Case {
        int line;
        std::vector<std::string> wrapper;
        bool anyUser;        // the program runs as kLoner
        const char* reason;  // at the end of the line on standard error
    } cases[] = {
        // Three standard streams, two more from the rig, the display's: the walk runs out
        // of descriptors some levels above the deep file.
        {__LINE__, {"prlimit", "--nofile=16", "--"}, false, "Too many open files"},
        // No thread: neither the reader's nor any other.
        {__LINE__,
         {"setpriv", std::string("--reuid=") + kLoner, std::string("--regid=") + kLoner, "--clear-groups",
          "prlimit", "--nproc=1", "--"},
         true, "not enough memory"},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, c.reason);
        XServer server;
        XServerScope serverScope = {&server};
        // -ac: the server takes the other user's connection.
        ASSERT_TRUE(StartXServer(&server, "320x240x24", {"-ac"}));
        std::string captures = MakeTestFolder("capture");
        chmod(captures.c_str(), 0777);
        std::string capture = captures + "/frame.bmp";
        SaverRun run = StartSaver(server,
                                  {"-folder", deep, "-capture", capture, "-rows", "10000", "-delay", "20",
                                   "-width", "50", "-height", "50"},
                                  // The leak check at the end needs a thread of its own.
                                  {"ASAN_OPTIONS=detect_leaks=0"}, c.wrapper, c.anyUser ? program : "");
        SaverScope runScope = {&run};
        std::string told = "vellomar: cannot read the folder '" + deep + "': " + c.reason + "\n";
        EXPECT_TRUE(WaitUntil([&] { return SaverErrors(run) == told; }, 5000)) << SaverErrors(run);
        EXPECT_TRUE(WaitUntil([&] { return ShowsMessage(server.display); }, 3000)) << SaverErrors(run);
        // Told once, and the message stays while the walks go on.
        usleep(1500000);
        EXPECT_TRUE(ShowsMessage(server.display));
        PressKey(server.display, XK_p);
        PressKey(server.display, XK_c);
        std::string nothing = "vellomar: the held frame was not written to " + capture +
                              ": the window shows a message, not the picture\n";
        EXPECT_TRUE(WaitUntil([&] { return SaverErrors(run) == told + nothing; }, 3000)) << SaverErrors(run);
        EXPECT_NE(0, access(capture.c_str(), F_OK)) << "a capture was written";
        PressKey(server.display, XK_q);
        int status = -1;
        EXPECT_TRUE(WaitForExit(&run, 3000, &status));
        EXPECT_EQ(0, status);
    }
}
