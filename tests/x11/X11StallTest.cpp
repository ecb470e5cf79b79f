// The program over folders that do not answer, are not there yet, or hold almost no
// bytes: a FUSE folder (tests/support/stall_folder.py) whose reads or opens wait, or
// whose listing fails, while a flag is set. The keys are answered at once while a read
// waits, the end (by a key or a signal) gives the screen back within a second, and the
// picture comes up once the folder has bytes.
// GoogleTest before Xlib, whose None macro would otherwise rename a GoogleTest type.
#include <gtest/gtest.h>

#include "tests/linux/MessageShape.h"
#include "tests/x11/X11Rig.h"

#include <X11/keysym.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

double Ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool FrameShowsBytes(Display* display, const RECT& frame) {
    // The message of a folder that cannot be read lies over the frame too.
    if (ShowsMessage(ReadScreen(display, RECT{0, 0, 320, 240}))) {
        return false;
    }
    Picture shown = ReadScreen(display, frame);
    for (uint32_t pixel : shown.pixels) {
        if (pixel != 0xFFFFFF) return true;
    }
    return false;
}

// CPU seconds the process has used (user and system).
double CpuSeconds(pid_t pid) {
    std::ifstream stat(("/proc/" + std::to_string(pid) + "/stat").c_str());
    std::string field;
    unsigned long long ticks = 0;
    for (int i = 1; i <= 15 && stat >> field; i++) {
        if (i == 14 || i == 15) ticks += std::stoull(field);
    }
    return (double)ticks / sysconf(_SC_CLK_TCK);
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

// Whether a client other than the test has asked for events of `window`: the program,
// until its connection is closed.
bool OthersSelect(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) &&
           attributes.all_event_masks != attributes.your_event_mask;
}

}  // namespace

TEST(X11Stall, KeysAndTheEndAreAnsweredWhileAReadWaits) {
    if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse here";
    StallFolder folder;
    ASSERT_TRUE(MountStallFolder(&folder, {}));
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "320x240x24"));
    std::string capture = MakeTestFolder("capture") + "/frame.bmp";
    SaverRun run = StartSaver(server, {"-folder", folder.mount, "-capture", capture, "-rows", "4", "-delay",
                                       "20", "-width", "50", "-height", "50"},
                              // The sanitizers' leak check at exit stops every thread, and
                              // one in a FUSE read stops only when the read returns.
                              {"ASAN_OPTIONS=detect_leaks=0"});
    SaverScope runScope = {&run};
    const RECT frame = FrameRectFor(320, 240, 50, 50);
    ASSERT_TRUE(WaitUntil([&] { return FrameShowsBytes(server.display, frame); }, 5000)) << SaverErrors(run);

    // The reader walks the folder again about once a second: then its read waits.
    Touch(folder.control + "/stall");
    ASSERT_TRUE(WaitUntil([&] { return Exists(folder.control + "/stalled"); }, 5000));
    PressKey(server.display, XK_p);
    ASSERT_TRUE(WaitUntil([&] {
        Picture a = ReadScreen(server.display, frame);
        usleep(100000);
        Picture b = ReadScreen(server.display, frame);
        return a.pixels == b.pixels;
    }, 2000)) << "the hold did not stop the picture";
    PressKey(server.display, XK_c);
    EXPECT_TRUE(WaitUntil([&] { return Exists(capture); }, 1000)) << "no capture while the read waits";
    PressKey(server.display, XK_r);
    usleep(100000);
    ASSERT_TRUE(Exists(folder.control + "/stalled")) << "the read ended before the key";
    // The main thread ends at once: with it go the window and the grabs. The kernel holds
    // a thread in a FUSE read that the folder has taken until the folder answers, even
    // through SIGKILL, so the process as a whole is reaped once the read returns.
    double start = Ms();
    PressKey(server.display, XK_space);
    EXPECT_TRUE(WaitUntil([&] { return MainThreadEnded(run.pid); }, 1000)) << "still running 1 s after the key";
    std::cout << "  the main thread ended " << (int)(Ms() - start) << " ms after the key, the read still waiting\n";
    int status = 0;
    ASSERT_TRUE(WaitForExit(&run, 5000, &status));
    std::cout << "  the process ended " << (int)(Ms() - start) << " ms after the key\n";
    EXPECT_EQ(0, status);
}

TEST(X11Stall, AFolderThatComesLaterShowsAndFewBytesCostLittle) {
    if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse here";
    StallFolder folder;
    ASSERT_TRUE(MountStallFolder(&folder, {"absent"}));
    XServer server;
    XServerScope serverScope = {&server};
    ASSERT_TRUE(StartXServer(&server, "320x240x24"));
    const RECT frame = FrameRectFor(320, 240, 50, 50);
    SaverRun run = StartSaver(server, {"-folder", folder.mount, "-rows", "10000", "-delay", "5", "-width",
                                       "50", "-height", "50"});
    SaverScope runScope = {&run};
    usleep(500000);
    EXPECT_FALSE(FrameShowsBytes(server.display, frame)) << "bytes of an empty folder";
    unlink((folder.control + "/absent").c_str());
    EXPECT_TRUE(WaitUntil([&] { return FrameShowsBytes(server.display, frame); }, 4000))
        << "the folder's bytes never came up";
    EndSaver(&run);

    // One 3-byte file and a tree of many empty files, a whole frame every 5 ms: the
    // program stays well below a core (a walk per strip would take all of one).
    for (int empties : {0, 20000}) {
        std::string small = MakeTestFolder("small");
        ASSERT_EQ(0, mkdir((small + "/d").c_str(), 0755));
        for (int i = 0; i < empties; i++) Touch(small + "/d/" + std::to_string(i));
        std::ofstream(small + "/three") << "abc";
        SaverRun few = StartSaver(server, {"-folder", small, "-rows", "10000", "-delay", "5", "-width", "50",
                                           "-height", "50"});
        SaverScope fewScope = {&few};
        ASSERT_TRUE(WaitUntil([&] { return FrameShowsBytes(server.display, frame); }, 5000));
        double cpu = CpuSeconds(few.pid);
        usleep(2000000);
        double share = (CpuSeconds(few.pid) - cpu) / 2.0;
        std::cout << "  " << empties << " empty files: " << (int)(share * 100) << " % of a core\n";
        EXPECT_LT(share, 0.6) << empties << " empty files";
        double start = Ms();
        PressKey(server.display, XK_space);
        int status = 0;
        EXPECT_TRUE(WaitForExit(&few, 1000, &status)) << "the key was not answered";
        EXPECT_LT(Ms() - start, 1000);
    }
}

// A key, or a signal that ends the program, while the folder keeps a request of the
// program's waiting: the screen is given back within a second, as the user expects of a
// key (its window gone and the keyboard and pointer free, or in a window of someone
// else's no events of it selected any more: its connection closed), and the process ends
// once the folder answers, with status 0 after a key and by the same signal after one.
// The thread in the request cannot be stopped before that, nor can the process end.
TEST(X11Stall, TheScreenComesBackAtOnceWhileTheFolderDoesNotAnswer) {
    if (access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse here";
    // QUIT's default action dumps core: none here.
    struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    struct Case {
        int line;
        std::vector<std::string> flagsAtStart;
        const char* flag;    // set once the program runs, or null: what makes the request wait
        const char* marker;  // there while the request waits
        bool foreign;        // in a window of the test's (-window-id) rather than full screen
        int signal;          // 0: the space key
    } cases[] = {
        // The listing fails, so the message is shown; then opens wait.
        {__LINE__, {"unlisted"}, "openwait", "opening", false, 0},
        // The first open waits: the start does not wait for it long.
        {__LINE__, {"openwait"}, nullptr, "opening", false, 0},
        {__LINE__, {"openwait"}, nullptr, "opening", false, SIGTERM},
        {__LINE__, {}, "stall", "stalled", false, SIGTERM},
        {__LINE__, {}, "stall", "stalled", false, SIGINT},
        {__LINE__, {}, "stall", "stalled", false, SIGHUP},
        {__LINE__, {}, "stall", "stalled", false, SIGQUIT},
        {__LINE__, {}, "stall", "stalled", true, SIGTERM},
        {__LINE__, {"unlisted"}, "openwait", "opening", true, SIGTERM},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, c.signal ? strsignal(c.signal) : "a key");
        // A row that fails ends here; the next still runs.
        [&] {
            StallFolder folder;
            ASSERT_TRUE(MountStallFolder(&folder, c.flagsAtStart, 30));
            XServer server;
            XServerScope serverScope = {&server};
            ASSERT_TRUE(StartXServer(&server, "320x240x24"));
            Display* display = server.display;
            Window window = None;
            std::vector<std::string> arguments = {"-folder", folder.mount, "-rows", "4", "-delay", "20",
                                                  "-width", "50", "-height", "50"};
            if (c.foreign) {
                window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 320, 240, 0, 0, 0);
                XMapWindow(display, window);
                XSync(display, False);
                arguments.insert(arguments.end(), {"-window-id", std::to_string(window)});
            }
            SaverRun run = StartSaver(server, arguments, {"ASAN_OPTIONS=detect_leaks=0"});
            SaverScope runScope = {&run};
            auto shown = [&] {
                return c.foreign ? OthersSelect(display, window) : InputGrabbedElsewhere(display);
            };
            auto givenBack = [&] {
                return c.foreign ? !OthersSelect(display, window)
                                 : ViewableWindows(display) == 0 && InputFree(display);
            };
            ASSERT_TRUE(WaitUntil(shown, 5000)) << SaverErrors(run);
            if (c.flag) {
                Touch(folder.control + "/" + c.flag);
            }
            ASSERT_TRUE(WaitUntil([&] { return Exists(folder.control + "/" + c.marker); }, 5000));
            // A folder that could not be read was looked at again once a second: by now
            // that look would wait too.
            usleep(1500000);
            ASSERT_TRUE(shown());

            double start = Ms();
            if (c.signal) {
                kill(run.pid, c.signal);
            } else {
                PressKey(display, XK_space);
            }
            EXPECT_TRUE(WaitUntil(givenBack, 1000)) << "the screen is still held 1 s after the end";
            std::cout << "  given back after " << (int)(Ms() - start) << " ms\n";
            EXPECT_TRUE(Exists(folder.control + "/" + c.marker))
                << "the folder answered before the screen came back";
            int status = 0;
            EXPECT_FALSE(WaitForEnd(&run, 0, &status)) << "ended while the folder kept its request";

            unlink((folder.control + "/" + (c.flag ? c.flag : "openwait")).c_str());
            ASSERT_TRUE(WaitForEnd(&run, 5000, &status)) << "still running once the folder answered";
            if (c.signal) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
                    << "status " << std::hex << status;
            } else {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << std::hex << status;
            }
        }();
    }
}
