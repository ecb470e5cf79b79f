// vellomar -on-idle on an X server of the test's own without the framework's daemon
// (MIT-SCREEN-SAVER's idle time, XTest input): the saver covers the screen about the idle
// time after the last input, a key ends it with the watcher still running, it comes back
// after the next idle period, TERM ends both; with the framework's daemon on the display
// the watcher leaves the saver to it and says so; a player's screen saver resets keep it
// away.
#include "tests/idle/IdleCycle.h"
#include "tests/x11/X11Rig.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>
#include <sys/time.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

const int kIdleMs = 2000;
// No session bus: GNOME's monitor, which comes before X11's idle time, is not there.
const char kNoBus[] = "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus";

long long Now() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    return (long long)now.tv_sec * 1000 + now.tv_usec / 1000;
}

std::vector<std::string> WatcherArguments(const std::string& folder) {
    return {"-on-idle", std::to_string(kIdleMs / 1000), "-folder", folder, "-no-settings-file", "-delay", "30"};
}

}  // namespace

TEST(IdleX11, CoversAfterIdleEndsOnKeyComesBackAndEndsOnTerm) {
    XServer server;
    ASSERT_TRUE(StartXServer(&server, "640x480x24"));
    XServerScope serverScope{&server};
    Picture before = PaintDesktop(&server);
    const RECT all = {0, 0, 640, 480};
    std::string folder = MakeTestFolder("files");
    {
        FILE* file = fopen((folder + "/bytes").c_str(), "wb");
        ASSERT_TRUE(file);
        for (int i = 0; i < 200000; i++) fputc((i * 7) & 0xff, file);
        fclose(file);
    }
    // Input now: the idle time starts from here, not from the server's start.
    PressKey(server.display, XK_Shift_L);
    long long started = Now();
    SaverRun watcher = StartSaver(server, WatcherArguments(folder), {kNoBus});
    SaverScope watcherScope{&watcher};
    auto shows = [&](bool saver) {
        std::string where;
        return SamePicture(ReadScreen(server.display, all), before, &where) != saver;
    };
    IdleDesk desk = {"Xvfb",
                     [&] { return shows(true); },
                     [&] { return shows(false); },
                     [&] {
                         PressKey(server.display, XK_x);
                         return true;
                     },
                     Now,
                     [](const std::function<bool()>& done, int timeoutMs) { return WaitUntil(done, timeoutMs); }};
    CheckIdleCycle(desk, watcher.pid, started, kIdleMs);
    watcher.pid = 0;  // reaped by the cycle
}

// INT and HUP end the watcher and the saver it shows as TERM does, by that signal; so does
// TERM before any idle period, with no saver yet.
TEST(IdleX11, EndSignalsEndTheWatcherAndItsSaver) {
    struct Case {
        int line;
        int signal;
        bool covered;  // sent while the saver shows
    } cases[] = {
        {__LINE__, SIGINT, true},
        {__LINE__, SIGHUP, true},
        {__LINE__, SIGTERM, false},
    };
    std::string folder = MakeTestFolder("files");
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, strsignal(c.signal));
        XServer server;
        ASSERT_TRUE(StartXServer(&server, "320x240x24"));
        XServerScope serverScope{&server};
        SaverRun watcher = StartSaver(server, WatcherArguments(folder), {kNoBus});
        SaverScope watcherScope{&watcher};
        std::vector<pid_t> saver;
        if (c.covered) {
            ASSERT_TRUE(WaitUntil([&] { return (saver = ChildrenOf(watcher.pid)).size() == 1; }, kIdleMs + 3000));
        } else {
            usleep(500000);
            ASSERT_TRUE(ChildrenOf(watcher.pid).empty());
        }
        long long sent = Now();
        ASSERT_EQ(0, kill(watcher.pid, c.signal));
        int status = 0;
        ASSERT_TRUE(WaitForEnd(&watcher, 3000, &status));
        EXPECT_LE(Now() - sent, 1000);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
        if (c.covered) {
            EXPECT_NE(0, kill(saver[0], 0)) << "the saver outlived the watcher";
        }
    }
}

// What X11 players do to keep the screen awake (XResetScreenSaver, as `xset s reset`, which
// xdg-screensaver runs over and over) resets the server's idle time: no saver meanwhile,
// and one a whole idle period after the last reset.
TEST(IdleX11, ScreenSaverResetsKeepTheSaverAway) {
    XServer server;
    ASSERT_TRUE(StartXServer(&server, "320x240x24"));
    XServerScope serverScope{&server};
    std::string folder = MakeTestFolder("files");
    SaverRun watcher = StartSaver(server, WatcherArguments(folder), {kNoBus});
    SaverScope watcherScope{&watcher};
    long long end = Now() + kIdleMs + 2500;
    while (Now() < end) {
        XResetScreenSaver(server.display);
        XFlush(server.display);
        usleep(500000);
        ASSERT_TRUE(ChildrenOf(watcher.pid).empty()) << "the saver started while the screen saver was reset";
    }
    long long last = Now();
    ASSERT_TRUE(WaitUntil([&] { return ChildrenOf(watcher.pid).size() == 1; }, kIdleMs + 2000));
    long long came = Now() - last;
    EXPECT_GE(came, kIdleMs - 600);  // the last reset was up to one loop's pause before `last`
    std::cout << "Xvfb: the saver came " << came << " ms after the last screen saver reset\n";
}

TEST(IdleX11, LeavesTheSaverToTheFrameworksDaemon) {
    XServer server;
    ASSERT_TRUE(StartXServer(&server, "320x240x24"));
    XServerScope serverScope{&server};
    // The mark the framework's daemon leaves while it runs: its version on a window of its
    // own below the root (xscreensaver 6.06 as measured).
    Window daemon = XCreateSimpleWindow(server.display, DefaultRootWindow(server.display), 0, 0, 1, 1, 0, 0, 0);
    Atom version = XInternAtom(server.display, "_SCREENSAVER_VERSION", False);
    const char kVersion[] = "6.06";
    XChangeProperty(server.display, daemon, version, XA_STRING, 8, PropModeReplace,
                    (const unsigned char*)kVersion, sizeof kVersion - 1);
    XSync(server.display, False);
    std::string out;
    std::string errors;
    setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus + strlen("DBUS_SESSION_BUS_ADDRESS="), 1);
    EXPECT_EQ(2, RunSaverToEnd(&server, WatcherArguments("/"), &out, &errors));
    EXPECT_EQ("vellomar: the X11 screen saver framework runs on this display: it starts the saver itself\n", errors);
}
