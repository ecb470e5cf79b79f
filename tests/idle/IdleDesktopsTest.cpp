// vellomar -on-idle on GNOME's and KDE's compositors, headless, each with a session bus of
// the test's own: mutter (org.gnome.Mutter.IdleMonitor on the bus, keys through its remote
// desktop interface) and kwin (ext_idle_notifier_v1, keys through KDE's fake input). Neither
// can be read back here (no screen copy without their shells), so the saver's own protocol
// trace shows it covering: a configure at the whole output's size and a buffer attached.
// A stand-in session manager's inhibitor and a stand-in logind's lock keep the saver away.
#include "tests/idle/IdleCycle.h"
#include "tests/wayland/WaylandRig.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

const int kIdleMs = 2000;
const char kSocket[] = "wayland-idle";
const char kMutterInput[] = VELLOMAR_SOURCE_DIR "/tests/idle/mutter_input.py";
const char kStandIn[] = VELLOMAR_SOURCE_DIR "/tests/idle/stand_in.py";

// A compositor with a session bus of its own. The test's process takes the bus's address
// too, so that every program it starts (the watcher, the input helpers) is on it.
struct Desktop {
    Compositor compositor;
    SaverRun bus;
    SaverRun server;
    std::string address;
};

// A bus at `path` (a session bus's rules serve as a system bus's stand-in too), its address
// in the test's `variable`.
bool StartBusAt(const Compositor& where, const std::string& path, const char* variable, SaverRun* bus) {
    std::string address = "unix:path=" + path;
    setenv(variable, address.c_str(), 1);
    return StartProgram(where, {"dbus-daemon", "--session", "--nofork", "--address=" + address}, bus) &&
           WaitUntil([&] { return Exists(path); }, 5000);
}

bool StartBus(Desktop* d) {
    d->compositor.runtime = MakeTestFolder("runtime");
    d->compositor.folder = MakeTestFolder("desktop");
    d->address = "unix:path=" + d->compositor.runtime + "/bus";
    return StartBusAt(d->compositor, d->compositor.runtime + "/bus", "DBUS_SESSION_BUS_ADDRESS", &d->bus);
}

bool WaitForSocket(Desktop* d) {
    if (!WaitUntil([&] { return Exists(d->compositor.runtime + "/" + kSocket); }, 10000)) return false;
    d->compositor.socket = kSocket;
    return true;
}

bool StartMutter(Desktop* d) {
    return StartBus(d) &&
           StartProgram(d->compositor, {"mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                                        "1024x768", "--wayland-display", kSocket}, &d->server) &&
           WaitForSocket(d) && WaitUntil([&] {
               return RunInCompositor(d->compositor, {"gdbus", "call", "--session", "-d",
                                                      "org.gnome.Mutter.IdleMonitor", "-o",
                                                      "/org/gnome/Mutter/IdleMonitor/Core", "-m",
                                                      "org.gnome.Mutter.IdleMonitor.GetIdletime"}) == 0;
           }, 10000);
}

// Debian's kwin_wayland carries a file capability with which it will not start as root
// here; a plain copy has none.
bool StartKwin(Desktop* d) {
    if (!StartBus(d)) return false;
    std::string copy = d->compositor.folder + "/kwin_wayland";
    {
        std::ifstream from("/usr/bin/kwin_wayland", std::ios::binary);
        std::ofstream to(copy, std::ios::binary);
        to << from.rdbuf();
    }
    return chmod(copy.c_str(), 0755) == 0 &&
           StartProgram(d->compositor, {copy, "--virtual", "--width", "1024", "--height", "768", "--socket", kSocket},
                        &d->server, {"KWIN_WAYLAND_NO_PERMISSION_CHECKS=1"}) &&
           WaitForSocket(d) && WaitUntil([&] {
               return RunInCompositor(d->compositor, {VELLOMAR_IDLE_CLIENT, "has", "ext_idle_notifier_v1"}) == 0;
           }, 10000);
}

// A python helper (the remote desktop's keys, a stand-in service), its stdin and
// stdout kept open.
struct Helper {
    pid_t pid = 0;
    FILE* in = nullptr;
    FILE* out = nullptr;
    ~Helper() {
        if (in) fclose(in);
        if (out) fclose(out);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    bool Line(const char* want) {
        char line[64] = "";
        return fgets(line, sizeof line, out) && std::string(line) == std::string(want) + "\n";
    }
    bool Say(const char* what) { return fputs(what, in) >= 0 && fputc('\n', in) >= 0 && fflush(in) == 0 && Line("ok"); }
};

bool StartHelper(Helper* keys, const char* script, const char* argument = nullptr) {
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return false;
    keys->pid = fork();
    if (keys->pid == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        execl("/usr/bin/python3", "python3", script, argument, (char*)nullptr);
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    keys->in = fdopen(toChild[1], "w");
    keys->out = fdopen(fromChild[0], "r");
    return keys->pid > 0 && keys->in && keys->out && keys->Line("ready");
}

// The saver holds the keyboard in the trace after `mark`. A compositor under load may give
// a new full-screen surface the focus a while after its first buffer: a key sent before
// that reaches the desktop, not the saver, as it would for a user.
bool HasKeyboardInTrace(const std::string& trace, size_t mark) {
    for (size_t at = trace.find("wl_keyboard@", mark); at != std::string::npos; at = trace.find("wl_keyboard@", at + 1)) {
        size_t call = trace.find_first_of(".\n", at);
        if (call != std::string::npos && trace.compare(call, 7, ".enter(") == 0) {
            return true;
        }
    }
    return false;
}

// The saver covers the output in the trace after `mark`: a configure at the output's size,
// then a buffer attached, and the keyboard is the saver's.
bool CoversInTrace(const std::string& trace, size_t mark) {
    if (!HasKeyboardInTrace(trace, mark)) {
        return false;
    }
    for (size_t at = trace.find("1024, 768", mark); at != std::string::npos; at = trace.find("1024, 768", at + 1)) {
        size_t line = trace.rfind('\n', at);
        line = line == std::string::npos ? 0 : line;
        size_t call = trace.find(".configure(", line);
        if (call != std::string::npos && call < at && trace.find(".attach(wl_buffer@", at) != std::string::npos) {
            return true;
        }
    }
    return false;
}

IdleDesk TraceDesk(const char* name, SaverRun* watcher, size_t* mark, std::function<bool()> key) {
    return {name,
            [watcher, mark] { return ChildrenOf(watcher->pid).size() == 1 && CoversInTrace(SaverErrors(*watcher), *mark); },
            [watcher, mark] {
                if (!ChildrenOf(watcher->pid).empty()) return false;
                *mark = SaverErrors(*watcher).size();
                return true;
            },
            key,
            [] { return NowMs(); },
            [](const std::function<bool()>& done, int timeoutMs) { return WaitUntil(done, timeoutMs); }};
}

std::vector<std::string> WatcherArguments(const std::string& folder) {
    return {"-on-idle", std::to_string(kIdleMs / 1000), "-folder", folder, "-no-settings-file", "-delay", "100"};
}

bool Installed(const char* path) {
    return access(path, X_OK) == 0;
}

}  // namespace

TEST(IdleDesktops, MutterCoversAfterIdleEndsOnKeyComesBackAndEndsOnTerm) {
    if (!Installed("/usr/bin/mutter") || !Installed("/usr/bin/dbus-daemon") || !Installed("/usr/bin/gdbus") ||
        access("/usr/lib/python3/dist-packages/gi", F_OK) != 0) {
        GTEST_SKIP() << "no mutter, dbus-daemon, gdbus or python3-gi here";
    }
    Desktop gnome;
    ASSERT_TRUE(StartMutter(&gnome));
    Helper keys;
    ASSERT_TRUE(StartHelper(&keys, kMutterInput));
    SaverRun watcher;
    long long started = NowMs();
    ASSERT_TRUE(StartSaver(gnome.compositor, WatcherArguments(MakeFixtureFolder()), &watcher,
                           {"WAYLAND_DEBUG=client"}));
    size_t mark = 0;
    CheckIdleCycle(TraceDesk("mutter", &watcher, &mark, [&] { return keys.Say("key"); }), watcher.pid, started, kIdleMs);
    watcher.pid = 0;  // reaped by the cycle
}

// While the session manager says an inhibitor keeps the session from going idle, mutter's
// idle monitor still fires: the watcher asks, and starts the saver once the inhibitor went.
TEST(IdleDesktops, MutterSessionInhibitorKeepsTheSaverAwayUntilItGoes) {
    if (!Installed("/usr/bin/mutter") || !Installed("/usr/bin/dbus-daemon") || !Installed("/usr/bin/gdbus") ||
        access("/usr/lib/python3/dist-packages/gi", F_OK) != 0) {
        GTEST_SKIP() << "no mutter, dbus-daemon, gdbus or python3-gi here";
    }
    Desktop gnome;
    ASSERT_TRUE(StartMutter(&gnome));
    Helper session;
    ASSERT_TRUE(StartHelper(&session, kStandIn, "session-manager"));
    SaverRun watcher;
    ASSERT_TRUE(StartSaver(gnome.compositor, WatcherArguments(MakeFixtureFolder()), &watcher));
    usleep((kIdleMs + 2500) * 1000);
    EXPECT_TRUE(ChildrenOf(watcher.pid).empty()) << "the saver started while idle was inhibited";
    ASSERT_TRUE(session.Say("release"));
    long long gone = NowMs();
    EXPECT_TRUE(WaitUntil([&] { return ChildrenOf(watcher.pid).size() == 1; }, 3000))
        << "no saver once the inhibitor was gone";
    std::cout << "mutter: the saver came " << NowMs() - gone << " ms after the session's inhibitor went\n";
    kill(watcher.pid, SIGTERM);
    int status = 0;
    EXPECT_TRUE(WaitForExit(&watcher, 2000, &status));
}

// While logind says the session is locked, an idle period starts no saver; once it is
// unlocked, the same period does. On sway, with a system bus of the test's own.
TEST(IdleDesktops, LockedSessionKeepsTheSaverAwayUntilUnlocked) {
    if (!CanRunSway() || !Installed("/usr/bin/dbus-daemon") || access("/usr/lib/python3/dist-packages/gi", F_OK) != 0) {
        GTEST_SKIP() << "no headless sway, dbus-daemon or python3-gi here";
    }
    Compositor sway;
    ASSERT_TRUE(StartSway(&sway, {{320, 240, 0, 0, 1}}, 1));
    SaverRun bus;
    ASSERT_TRUE(StartBusAt(sway, sway.runtime + "/system_bus", "DBUS_SYSTEM_BUS_ADDRESS", &bus));
    Helper logind;
    ASSERT_TRUE(StartHelper(&logind, kStandIn, "logind"));
    SaverRun watcher;
    ASSERT_TRUE(StartSaver(sway, WatcherArguments(MakeFixtureFolder()), &watcher));
    usleep((kIdleMs + 2500) * 1000);
    EXPECT_TRUE(ChildrenOf(watcher.pid).empty()) << "the saver started over a locked session";
    ASSERT_TRUE(logind.Say("release"));
    long long unlocked = NowMs();
    EXPECT_TRUE(WaitUntil([&] { return ChildrenOf(watcher.pid).size() == 1; }, 3000))
        << "no saver once the session was unlocked";
    std::cout << "sway: the saver came " << NowMs() - unlocked << " ms after the session was unlocked\n";
    kill(watcher.pid, SIGTERM);
    int status = 0;
    EXPECT_TRUE(WaitForExit(&watcher, 2000, &status));
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

TEST(IdleDesktops, KwinCoversAfterIdleEndsOnKeyComesBackAndEndsOnTerm) {
    if (!Installed("/usr/bin/kwin_wayland") || !Installed("/usr/bin/dbus-daemon")) {
        GTEST_SKIP() << "no kwin_wayland or dbus-daemon here";
    }
    Desktop kde;
    ASSERT_TRUE(StartKwin(&kde));
    SaverRun watcher;
    long long started = NowMs();
    ASSERT_TRUE(StartSaver(kde.compositor, WatcherArguments(MakeFixtureFolder()), &watcher,
                           {"WAYLAND_DEBUG=client"}));
    size_t mark = 0;
    CheckIdleCycle(TraceDesk("kwin", &watcher, &mark,
                             [&] { return RunInCompositor(kde.compositor, {VELLOMAR_IDLE_CLIENT, "key"}) == 0; }),
                   watcher.pid, started, kIdleMs);
    watcher.pid = 0;
    // kwin offers both idle protocols: the newer one is taken.
    std::string trace = SaverErrors(watcher);
    EXPECT_NE(std::string::npos, trace.find(".get_idle_notification("));
    EXPECT_EQ(std::string::npos, trace.find(".get_idle_timeout("));
}
