// What a launcher leaves the program with: standard descriptors closed (idle daemons,
// session managers and service units start programs so), and a server that does not answer
// yet. The program must still cover the screen, write its capture, and end on a key with
// status 0, and a stopped server must not hold an end signal.
// GoogleTest before Xlib, whose None macro would otherwise rename a GoogleTest type.
#include <gtest/gtest.h>

#include "tests/linux/ClosedDescriptors.h"
#include "tests/linux/MessageShape.h"
#include "tests/linux/TestFiles.h"
#include "tests/x11/X11Rig.h"

#include "core/FrameLayout.h"

#include <X11/keysym.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

const int kScreenWidth = 320;
const int kScreenHeight = 240;

}  // namespace

// Each set of closed descriptors, with the two things that make the program write to
// standard error while it covers the screen: C during a hold, and the folder going away.
TEST(X11Launch, ClosedStandardDescriptors) {
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "320x240x24"));
    Display* display = server.display;
    Picture desktop = PaintDesktop(&server);
    RECT frame = FrameRectFor(kScreenWidth, kScreenHeight, 80, 100);
    RECT centre = {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2,
                   (frame.left + frame.right) / 2 + 1, (frame.top + frame.bottom) / 2 + 1};
    RECT all = {0, 0, kScreenWidth, kScreenHeight};
    auto covered = [&] {
        return InputGrabbedElsewhere(display) &&
               ReadScreen(display, centre).At(0, 0) != desktop.At(centre.left, centre.top);
    };
    for (const ClosedDescriptors& closed : kClosedDescriptors) {
        for (bool removeFolder : {false, true}) {
            const testing::ScopedTrace row(kClosedDescriptorsFile, closed.line,
                                           std::string(closed.which) + (removeFolder ? ", folder removed" : ", P then C"));
            std::string folder = MakeSmallFolder();
            std::string capture = MakeTestFolder("capture") + "/c.bmp";
            SaverRun run = StartSaver(server, {"-folder", folder, "-capture", capture, "-delay", "20"}, {},
                                      ClosingWrapper(closed));
            SaverScope runScope = {&run};
            ASSERT_TRUE(WaitUntil(covered, 5000)) << SaverErrors(run);
            if (removeFolder) {
                ASSERT_EQ(0, system(("rm -rf '" + folder + "'").c_str()));
                EXPECT_TRUE(WaitUntil([&] { return ShowsMessage(ReadScreen(display, all)); }, 5000));
            } else {
                PressKey(display, XK_p);
                PressKey(display, XK_c);
                std::string written;
                EXPECT_TRUE(WaitUntil([&] { return ReadWholeFile(capture, &written) && !written.empty(); }, 3000));
            }
            // A word on standard error (or nowhere) and the screen is still the saver's.
            usleep(200000);
            EXPECT_TRUE(covered() || ShowsMessage(ReadScreen(display, all)));
            EXPECT_TRUE(InputGrabbedElsewhere(display));
            PressKey(display, XK_q);
            int status = -1;
            EXPECT_TRUE(WaitForExit(&run, 3000, &status)) << "a key did not end it";
            EXPECT_EQ(0, status);
            EndSaver(&run);
        }
    }
    StopXServer(&server);
}

// A server stopped before the program starts: its first talk with the server waits, and
// an end signal still ends it at once, by that signal.
TEST(X11Launch, AStoppedServerDoesNotHoldSigterm) {
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "320x240x24"));
    std::string folder = MakeSmallFolder();
    ASSERT_EQ(0, kill(server.pid, SIGSTOP));
    SaverRun run = StartSaver(server, {"-folder", folder});
    SaverScope runScope = {&run};
    usleep(700000);
    long long start = NowMs();
    kill(run.pid, SIGTERM);
    int raw = 0;
    bool ended = WaitForEnd(&run, 1000, &raw);
    kill(server.pid, SIGCONT);
    ASSERT_TRUE(ended) << "still running 1 s after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == SIGTERM) << raw;
    std::cout << "  ended " << NowMs() - start << " ms after SIGTERM\n";
    StopXServer(&server);
}
