// The watcher's cycle as a user lives it, on any display: covered about the idle time
// after the last input, a key ends the saver within a second with the watcher still
// there, covered again after the next idle period, and TERM ends both within a second.
#pragma once

#include "tests/idle/IdleTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <iostream>

struct IdleDesk {
    const char* name;
    std::function<bool()> covered;    // the saver shows (for at least its first frame)
    std::function<bool()> uncovered;  // the desktop shows again
    std::function<bool()> key;        // one key press
    std::function<long long()> now;   // milliseconds
    // Polls `done` until true or `timeoutMs` passed.
    std::function<bool(const std::function<bool()>&, int)> waitUntil;
};

// `watcher` runs `vellomar -on-idle IDLE` since `startedMs`, with no input since.
inline void CheckIdleCycle(const IdleDesk& desk, pid_t watcher, long long startedMs, int idleMs) {
    const int kSlackMs = 1500;  // the saver's own start, the screen read back
    ASSERT_TRUE(desk.waitUntil(desk.covered, idleMs + 3 * kSlackMs)) << "never covered";
    long long covered = desk.now() - startedMs;
    EXPECT_GE(covered, idleMs - 100);
    EXPECT_LE(covered, idleMs + kSlackMs);
    ASSERT_EQ(1u, ChildrenOf(watcher).size());

    // The key reaches the desktop somewhere between the two times (a helper program may
    // take a while to end after it sent it).
    long long keying = desk.now();
    ASSERT_TRUE(desk.key());
    long long keyed = desk.now();
    ASSERT_TRUE(desk.waitUntil([&] { return ChildrenOf(watcher).empty() && desk.uncovered(); }, 3000))
        << "the key did not end the saver";
    long long ended = desk.now() - keyed;
    EXPECT_LE(ended, 1000);
    EXPECT_EQ(0, waitpid(watcher, nullptr, WNOHANG)) << "the watcher ended with the saver";

    ASSERT_TRUE(desk.waitUntil(desk.covered, idleMs + 3 * kSlackMs)) << "not covered again";
    long long again = desk.now() - keyed;
    EXPECT_GE(again + (keyed - keying), idleMs - 100);
    EXPECT_LE(again, idleMs + kSlackMs);
    std::vector<pid_t> saver = ChildrenOf(watcher);
    ASSERT_EQ(1u, saver.size());

    long long termed = desk.now();
    ASSERT_EQ(0, kill(watcher, SIGTERM));
    int status = 0;
    ASSERT_TRUE(desk.waitUntil([&] { return waitpid(watcher, &status, WNOHANG) == watcher; }, 3000));
    long long gone = desk.now() - termed;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_LE(gone, 1000);
    EXPECT_NE(0, kill(saver[0], 0)) << "the saver outlived the watcher";
    std::cout << desk.name << ": covered after " << covered << " ms, a key ended it in " << ended
              << " ms, covered again " << again << " ms after the key, TERM ended both in " << gone << " ms\n";
}
