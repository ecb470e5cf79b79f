// The thread, lock and wake-up calls that the reader relies on, one file for both builds:
// under Wine it checks the platform, natively our own layer against the same
// expectations. Every record starts as zero bytes, as the reader's do.
#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace {

struct HandOff {
    SRWLOCK lock;
    CONDITION_VARIABLE wake;
    int asked;
    int answer;
    bool answered;
};

DWORD WINAPI Answer(LPVOID parameter) {
    HandOff* handOff = (HandOff*)parameter;
    AcquireSRWLockExclusive(&handOff->lock);
    handOff->answer = handOff->asked * 3 + 1;
    handOff->answered = true;
    WakeConditionVariable(&handOff->wake);
    ReleaseSRWLockExclusive(&handOff->lock);
    return 0;
}

const int kWaiters = 4;

struct Gate {
    SRWLOCK lock;
    CONDITION_VARIABLE opened;  // the waiters wait here for `open`
    CONDITION_VARIABLE changed;  // the test waits here for the counts
    bool open;
    int waiting;
    int through;
};

DWORD WINAPI WaitAtGate(LPVOID parameter) {
    Gate* gate = (Gate*)parameter;
    AcquireSRWLockExclusive(&gate->lock);
    gate->waiting++;
    WakeConditionVariable(&gate->changed);
    while (!gate->open) {
        SleepConditionVariableSRW(&gate->opened, &gate->lock, INFINITE, 0);
    }
    gate->through++;
    WakeConditionVariable(&gate->changed);
    ReleaseSRWLockExclusive(&gate->lock);
    return 0;
}

// Waits on `gate->changed` until `*count` reaches `want` or `ms` have passed; the count.
// Under the gate's lock.
int WaitForCount(Gate* gate, const int* count, int want, ULONGLONG ms) {
    ULONGLONG end = GetTickCount64() + ms;
    while (*count < want) {
        ULONGLONG now = GetTickCount64();
        if (now >= end) {
            break;
        }
        SleepConditionVariableSRW(&gate->changed, &gate->lock, (DWORD)(end - now), 0);
    }
    return *count;
}

// How far a time read on the tick count may lag the truth. Natively none to speak of: it
// is the monotonic clock, cut to whole milliseconds. On the platform it moves with the
// timer interrupt, every 15.6 ms; under Wine whenever its server updates it, in steps of
// 2 to 17 ms as measured.
#if defined(_WIN32)
const ULONGLONG kTickLagMs = 20;
#else
const ULONGLONG kTickLagMs = 0;
#endif

}  // namespace

TEST(PlatformThreads, AThreadHandsAValueBack) {
    // On the heap, as the gate below, so that a thread a fault leaves behind finds it.
    HandOff* handOff = new HandOff{SRWLOCK_INIT, CONDITION_VARIABLE_INIT, 14, 0, false};
    // Held before the thread starts, so that the thread answers while this one sleeps and
    // only its wake-up ends the sleep.
    AcquireSRWLockExclusive(&handOff->lock);
    DWORD id = 0;
    SetLastError(0xdeadbeef);
    HANDLE thread = CreateThread(nullptr, 0, Answer, handOff, 0, &id);
    ASSERT_NE(nullptr, thread) << GetLastError();
    EXPECT_NE(0u, id);
    // Closing the handle at once lets the thread run on.
    EXPECT_TRUE(CloseHandle(thread));
    bool woken = true;
    while (!handOff->answered && woken) {
        woken = SleepConditionVariableSRW(&handOff->wake, &handOff->lock, 10000, 0);
    }
    EXPECT_TRUE(woken);
    EXPECT_EQ(43, handOff->answer);
    bool answered = handOff->answered;
    ReleaseSRWLockExclusive(&handOff->lock);
    if (answered) {
        delete handOff;
    }
}

TEST(PlatformThreads, ASleepNobodyWakesTimesOut) {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE wake = CONDITION_VARIABLE_INIT;
    struct Case {
        int line;
        DWORD ms;
    } cases[] = {
        {__LINE__, 0},
        {__LINE__, 1},
        {__LINE__, 60},
        {__LINE__, 150},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        AcquireSRWLockExclusive(&lock);
        ULONGLONG start = GetTickCount64();
        SetLastError(0xdeadbeef);
        EXPECT_FALSE(SleepConditionVariableSRW(&wake, &lock, c.ms, 0));
        EXPECT_EQ((DWORD)ERROR_TIMEOUT, GetLastError());
        ULONGLONG end = GetTickCount64();
        // At least its time, as far as the tick count can tell.
        EXPECT_GE(end - start + kTickLagMs, (ULONGLONG)c.ms);
        // It returns holding the lock, which is then let go as usual.
        ReleaseSRWLockExclusive(&lock);
    }
}

TEST(PlatformThreads, WakeAllWakesEveryWaiter) {
    Gate* gate = new Gate{SRWLOCK_INIT, CONDITION_VARIABLE_INIT, CONDITION_VARIABLE_INIT, false, 0, 0};
    int started = 0;
    for (; started < kWaiters; started++) {
        HANDLE thread = CreateThread(nullptr, 0, WaitAtGate, gate, 0, nullptr);
        if (!thread) {
            break;
        }
        CloseHandle(thread);
    }
    EXPECT_EQ(kWaiters, started);
    AcquireSRWLockExclusive(&gate->lock);
    // Each waiter counts itself and sleeps in one step, under the lock: once all have
    // counted, all sleep.
    EXPECT_EQ(started, WaitForCount(gate, &gate->waiting, started, 10000));
    gate->open = true;
    WakeAllConditionVariable(&gate->opened);
    EXPECT_EQ(started, WaitForCount(gate, &gate->through, started, 5000));
    // Those that one wake-up left asleep go through one at a time.
    for (int i = 0; i < kWaiters && gate->through < started; i++) {
        WakeConditionVariable(&gate->opened);
        WaitForCount(gate, &gate->through, gate->through + 1, 1000);
    }
    bool allThrough = gate->through == started;
    ReleaseSRWLockExclusive(&gate->lock);
    if (allThrough) {
        delete gate;
    }
}
