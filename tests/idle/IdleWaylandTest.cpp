// vellomar -on-idle in headless compositors of each test's own: on sway (org_kde_kwin_idle)
// the saver covers the output about the idle time after the last input, a key ends it
// with the watcher still running, it comes back after the next idle period, TERM ends
// both; a surface that inhibits idle keeps it away; weston, which offers no idle source,
// gives the line and status 2.
#include "tests/idle/IdleCycle.h"
#include "tests/wayland/WaylandRig.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <iostream>

#include <string>
#include <vector>

namespace {

const int kIdleMs = 2000;

IdleDesk SwayDesk(const Compositor& sway, const Picture& before) {
    auto differs = [&sway, &before](bool want) {
        Picture now;
        std::string where;
        return GrabOutput(sway, OutputName(0), &now) && SamePicture(now, before, &where) != want;
    };
    return {"sway",
            [differs] { return differs(true); },
            [differs] { return differs(false); },
            [&sway] { return TypeKeys(sway, "x"); },
            [] { return NowMs(); },
            [](const std::function<bool()>& done, int timeoutMs) { return WaitUntil(done, timeoutMs); }};
}

std::vector<std::string> WatcherArguments(const std::string& folder) {
    return {"-on-idle", std::to_string(kIdleMs / 1000), "-folder", folder, "-no-settings-file", "-delay", "30"};
}

}  // namespace

TEST(IdleWayland, SwayCoversAfterIdleEndsOnKeyComesBackAndEndsOnTerm) {
    if (!CanRunSway()) GTEST_SKIP() << "no headless sway, grim and wtype here";
    Compositor sway;
    ASSERT_TRUE(StartSway(&sway, {{640, 480, 0, 0, 1}}, 1));
    Picture before;
    ASSERT_TRUE(GrabOutput(sway, OutputName(0), &before));
    SaverRun watcher;
    long long started = NowMs();
    ASSERT_TRUE(StartSaver(sway, WatcherArguments(MakeFixtureFolder()), &watcher));
    CheckIdleCycle(SwayDesk(sway, before), watcher.pid, started, kIdleMs);
    watcher.pid = 0;  // reaped by the cycle
}

TEST(IdleWayland, SwayInhibitorKeepsTheSaverAwayUntilItGoes) {
    if (!CanRunSway()) GTEST_SKIP() << "no headless sway, grim and wtype here";
    Compositor sway;
    ASSERT_TRUE(StartSway(&sway, {{640, 480, 0, 0, 1}}, 1));
    Picture bare;
    ASSERT_TRUE(GrabOutput(sway, OutputName(0), &bare));
    SaverRun inhibitor;
    ASSERT_TRUE(StartProgram(sway, {VELLOMAR_IDLE_CLIENT, "inhibit"}, &inhibitor));
    std::string where;
    ASSERT_TRUE(WaitUntil([&] {
        Picture now;
        return GrabOutput(sway, OutputName(0), &now) && !SamePicture(now, bare, &where);
    }, 5000)) << "the inhibitor's window never showed";
    Picture before;
    ASSERT_TRUE(GrabSettled(sway, OutputName(0), &before));
    SaverRun watcher;
    ASSERT_TRUE(StartSaver(sway, WatcherArguments(MakeFixtureFolder()), &watcher));
    usleep((kIdleMs + 2500) * 1000);
    EXPECT_TRUE(ChildrenOf(watcher.pid).empty()) << "the saver started over the inhibitor";
    Picture now;
    ASSERT_TRUE(GrabOutput(sway, OutputName(0), &now));
    EXPECT_TRUE(SamePicture(now, before, &where)) << where;

    EndSaver(&inhibitor);
    long long gone = NowMs();
    EXPECT_TRUE(WaitUntil([&] { return ChildrenOf(watcher.pid).size() == 1; }, kIdleMs + 2000))
        << "no saver once the inhibitor was gone";
    std::cout << "sway: the saver came " << NowMs() - gone << " ms after the inhibitor went\n";
    kill(watcher.pid, SIGTERM);
    int status = 0;
    EXPECT_TRUE(WaitForExit(&watcher, 2000, &status));
}

TEST(IdleWayland, WestonOffersNoIdleSource) {
    if (!CanRunWeston()) GTEST_SKIP() << "no headless weston here";
    Compositor weston;
    ASSERT_TRUE(StartWeston(&weston, 320, 240));
    SaverRun watcher;
    // No session bus either: GNOME's monitor is not there.
    ASSERT_TRUE(StartSaver(weston, WatcherArguments(MakeFixtureFolder()), &watcher,
                           {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + weston.runtime + "/no-bus"}));
    int status = 0;
    ASSERT_TRUE(WaitForExit(&watcher, 5000, &status));
    EXPECT_EQ(2, status);
    EXPECT_EQ("vellomar: no idle source in this session (none of ext_idle_notifier_v1, org_kde_kwin_idle or "
              "org.gnome.Mutter.IdleMonitor)\n",
              SaverErrors(watcher));
}
