// How often the reader walks, on a clock of the test's own: which passes are given again
// from memory, when the tree is walked anew, and what a costly walk of few bytes keeps.
#include "core/PassPacer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const PassPacing kPacing = {1000, 2000, 4, 60000, 8, 64};

// One pass of `bytes`, given in one read that was busy `busyMs`, from `startMs` on; the
// outcome at `endMs`.
PassOutcome Pass(PassPacer* pacer, const std::string& bytes, ULONGLONG startMs, ULONGLONG busyMs, ULONGLONG endMs) {
    PassPacerPassBegun(pacer, startMs, startMs);
    PassPacerGave(pacer, bytes.data(), (int)bytes.size(), busyMs);
    return PassPacerPassEnded(pacer, 0, endMs);
}

std::string Repeat(PassPacer* pacer, int count, ULONGLONG nowMs) {
    std::string out(count, '\0');
    int got = PassPacerRepeat(pacer, &out[0], count, nowMs);
    out.resize(got);
    return out;
}

TEST(PassPacer, WhatIsKeptAndWhenTheTreeIsWalkedAgain) {
    struct Case {
        int line;
        std::string first;  // the first pass's bytes
        ULONGLONG busyMs;   // how long its walk was busy, of the 1000 ms it lasted
        PassOutcome firstOutcome;
        PassOutcome secondOutcome;  // the same pass once more, as busy
        ULONGLONG nextWalkMs;       // after the second pass, when it ends at 2000
    } cases[] = {
        // Small: kept, walked again a second after the walk, or four times its busy time.
        {__LINE__, "abc", 5, PassRepeat, PassRepeat, 2000 + 1000},
        {__LINE__, "abc", 900, PassRepeat, PassRepeat, 2000 + 3600},
        // Too large to keep, cheap to walk: walked on, pass after pass.
        {__LINE__, std::string(20, 'x'), 50, PassWalkOn, PassWalkOn, 0},
        // Too large, but its walk was the thread's main work: the next pass is kept.
        {__LINE__, std::string(20, 'x'), 900, PassWalkOn, PassRepeat, 2000 + 3600},
        // ...unless it is too large for that too.
        {__LINE__, std::string(100, 'x'), 900, PassWalkOn, PassWalkOn, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PassPacer pacer;
        ASSERT_TRUE(PassPacerInit(&pacer, kPacing));
        EXPECT_TRUE(PassPacerWalkDue(&pacer, 0));
        EXPECT_EQ(c.firstOutcome, Pass(&pacer, c.first, 0, c.busyMs, 1000));
        if (c.firstOutcome == PassRepeat) {
            pacer.repeating = false;  // as if the walk were due at once
        }
        PassOutcome second = Pass(&pacer, c.first, 1000, c.busyMs, 2000);
        EXPECT_EQ(c.secondOutcome, second);
        if (second == PassRepeat) {
            EXPECT_EQ(c.nextWalkMs, pacer.nextWalkMs);
            // The kept pass end to end, in pieces of any size, until the walk is due.
            std::string given = Repeat(&pacer, 4, 2100);
            given += Repeat(&pacer, 100, 2100);
            std::string want;
            while (want.size() < given.size()) want += c.first;
            EXPECT_EQ(want.substr(0, given.size()), given);
            EXPECT_TRUE(pacer.repeating);
            // Once due it stops at the end of a pass, where the walk takes over.
            std::string rest;
            for (std::string piece; !(piece = Repeat(&pacer, 7, c.nextWalkMs)).empty();) rest += piece;
            EXPECT_EQ(0u, (given.size() + rest.size()) % c.first.size()) << "stopped inside a pass";
            EXPECT_FALSE(pacer.repeating);
            EXPECT_TRUE(PassPacerWalkDue(&pacer, c.nextWalkMs));
        }
        PassPacerFree(&pacer);
        EXPECT_EQ(nullptr, pacer.kept);
    }
}

TEST(PassPacer, AFailedOrEmptyWalkIsTriedAgainSlowly) {
    PassPacer pacer;
    ASSERT_TRUE(PassPacerInit(&pacer, kPacing));
    PassPacerStartFailed(&pacer, 0, 10);
    EXPECT_FALSE(PassPacerWalkDue(&pacer, 2009));
    EXPECT_TRUE(PassPacerWalkDue(&pacer, 2010));
    EXPECT_EQ(PassRetryLater, Pass(&pacer, "", 3000, 1000, 4000)) << "a pass of no bytes";
    EXPECT_EQ(4000u + 4000, pacer.nextWalkMs) << "four times its busy time";
    PassPacerPassBegun(&pacer, 9000, 9000);
    PassPacerGave(&pacer, "ab", 2, 1);
    EXPECT_EQ(PassRetryLater, PassPacerPassEnded(&pacer, -1, 9100)) << "a walk that failed";
    EXPECT_EQ(9100u + 2000, pacer.nextWalkMs);
    PassPacerFree(&pacer);
}

}  // namespace
