// When the saver steps, whatever runs its timers: what each timer's passing does, when the
// catch-up runs, and the deadlines of a loop that waits by itself, followed through
// scripts of starts, wake-ups and steps on a clock of the test's own.
#include "core/SaverDeadlines.h"
#include "core/SaverSchedule.h"

#include <gtest/gtest.h>

TEST(SaverSchedule, WhatATimerPassingDoes) {
    struct Case {
        int line;
        SaverTimer running;
        SaverTimer passed;
        SaverTimer start;  // SaverNoTimer: none
        int periodMs;
        bool step;
    } cases[] = {
        {__LINE__, SaverStepTimer, SaverStepTimer, SaverNoTimer, 0, true},
        {__LINE__, SaverHoldTimer, SaverHoldTimer, SaverStepTimer, 40, true},  // steps again at once
        {__LINE__, SaverStepTimer, SaverCatchUpTimer, SaverNoTimer, 0, true},
        {__LINE__, SaverHoldTimer, SaverCatchUpTimer, SaverNoTimer, 0, false},  // a hold began meanwhile
        {__LINE__, SaverNoTimer, SaverCatchUpTimer, SaverNoTimer, 0, true},     // the preview's first paint
        {__LINE__, SaverStepTimer, SaverNoTimer, SaverNoTimer, 0, false},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        SaverModel model = {};
        model.settings.Delay = 40;
        model.timer = c.running;
        SaverTimerAction action = SaverTimerPassed(&model, c.passed);
        EXPECT_EQ(c.start, action.start.timer);
        if (c.start != SaverNoTimer) {
            EXPECT_EQ(c.periodMs, action.start.periodMs);
        }
        EXPECT_EQ(c.step, action.step);
    }
    struct CatchUp {
        int line;
        int owed;
        SaverTimer running;
        bool runs;
    } catchUps[] = {
        {__LINE__, 1, SaverStepTimer, true},
        {__LINE__, 1, SaverNoTimer, true},
        {__LINE__, 1, SaverHoldTimer, false},
        {__LINE__, 0, SaverStepTimer, false},
    };
    for (const CatchUp& c : catchUps) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        SaverModel model = {};
        model.owedStep = c.owed;
        model.timer = c.running;
        EXPECT_EQ(c.runs, SaverCatchUpRuns(&model));
    }
}

TEST(SaverSchedule, WhatAKeyDoes) {
    struct Case {
        int line;
        SaverTimer running;
        char key;
        SaverTimer start;  // SaverNoTimer: none
        int periodMs;
        bool capture;
        bool end;
    } cases[] = {
        {__LINE__, SaverStepTimer, 'P', SaverHoldTimer, 30000, false, false},
        {__LINE__, SaverHoldTimer, 'P', SaverHoldTimer, 30000, false, false},  // the hold starts again
        {__LINE__, SaverHoldTimer, 'R', SaverStepTimer, 40, false, false},
        {__LINE__, SaverHoldTimer, 'C', SaverNoTimer, 0, true, false},  // the hold goes on
        {__LINE__, SaverStepTimer, 'R', SaverNoTimer, 0, false, true},
        {__LINE__, SaverStepTimer, 'C', SaverNoTimer, 0, false, true},
        {__LINE__, SaverHoldTimer, 'X', SaverNoTimer, 0, false, true},
        {__LINE__, SaverHoldTimer, '\0', SaverNoTimer, 0, false, true},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        SaverModel model = {};
        model.settings.Delay = 40;
        model.timer = c.running;
        SaverKeyAction action = SaverKeyPressed(&model, c.key);
        EXPECT_EQ(c.start, action.start.timer);
        if (c.start != SaverNoTimer) {
            EXPECT_EQ(c.periodMs, action.start.periodMs);
        }
        EXPECT_EQ(c.capture, action.capture);
        EXPECT_EQ(c.end, action.end);
    }
}

namespace {

enum Event {
    kStartStep,   // SaverDeadlinesStart(SaverStepStart)
    kStartHold,   // SaverDeadlinesStart(SaverHoldStart)
    kDue,         // SaverDeadlinesDue: `want` is its result
    kOwedStep,    // a step that found its strip not ready, then SaverDeadlinesStepped
    kGoodStep,    // a step that moved the picture, then SaverDeadlinesStepped
    kWait,        // SaverDeadlinesWaitMs: `want` is its result
    kRunning,     // the model's running timer is `want`
};

struct Line {
    int line;
    Event event;
    ULONGLONG now;
    int want;
};

void RunScript(const Line* script, size_t count) {
    SaverModel model = {};
    model.settings.Delay = 40;
    SaverDeadlines deadlines = {};
    for (size_t i = 0; i < count; i++) {
        const Line& l = script[i];
        const testing::ScopedTrace row(__FILE__, l.line, "");
        switch (l.event) {
        case kStartStep:
            SaverDeadlinesStart(&deadlines, &model, SaverStepStart(&model), l.now);
            break;
        case kStartHold:
            SaverDeadlinesStart(&deadlines, &model, SaverHoldStart(), l.now);
            break;
        case kDue:
            EXPECT_EQ(l.want, SaverDeadlinesDue(&deadlines, &model, l.now));
            break;
        case kOwedStep:
        case kGoodStep:
            model.owedStep = l.event == kOwedStep;
            SaverDeadlinesStepped(&deadlines, &model, l.now);
            break;
        case kWait:
            EXPECT_EQ(l.want, SaverDeadlinesWaitMs(&deadlines, &model, l.now));
            break;
        case kRunning:
            EXPECT_EQ(l.want, (int)model.timer);
            break;
        }
    }
}

}  // namespace

TEST(SaverDeadlines, StepsKeepTheirPaceAndDoNotPileUp) {
    const Line script[] = {
        {__LINE__, kWait, 1000, -1},  // nothing runs yet
        {__LINE__, kStartStep, 1000, 0},
        {__LINE__, kWait, 1000, 40},
        {__LINE__, kDue, 1039, 0},
        {__LINE__, kWait, 1039, 1},
        {__LINE__, kDue, 1040, 1},
        {__LINE__, kGoodStep, 1040, 0},
        {__LINE__, kDue, 1040, 0},   // once
        {__LINE__, kWait, 1043, 37},  // the pace is the deadlines', not the wake-ups'
        {__LINE__, kDue, 1085, 1},
        {__LINE__, kWait, 1085, 35},  // a late wake-up does not move the next step
        // A step so slow that the next was due already: one step at once, then the pace
        // again from there, not one for every delay missed.
        {__LINE__, kDue, 1300, 1},
        {__LINE__, kWait, 1300, 0},
        {__LINE__, kDue, 1300, 1},
        {__LINE__, kWait, 1301, 39},
        {__LINE__, kRunning, 0, SaverStepTimer},
    };
    RunScript(script, sizeof script / sizeof script[0]);
}

TEST(SaverDeadlines, AHoldEndsInAStepAndARestartedHoldLastsAgain) {
    const Line script[] = {
        {__LINE__, kStartStep, 0, 0},
        {__LINE__, kStartHold, 10, 0},
        {__LINE__, kRunning, 0, SaverHoldTimer},
        {__LINE__, kWait, 10, 30000},
        {__LINE__, kDue, 20000, 0},
        {__LINE__, kStartHold, 20000, 0},  // P again: the whole length from now
        {__LINE__, kDue, 30010, 0},
        {__LINE__, kWait, 30010, 19990},
        {__LINE__, kDue, 50000, 1},  // the hold ends: a step at once...
        {__LINE__, kRunning, 0, SaverStepTimer},
        {__LINE__, kWait, 50000, 40},  // ...and the pace from there
        {__LINE__, kDue, 50039, 0},
        {__LINE__, kDue, 50040, 1},
        // R: the steps go on at once with their own pace.
        {__LINE__, kStartHold, 50100, 0},
        {__LINE__, kStartStep, 50200, 0},
        {__LINE__, kWait, 50200, 40},
    };
    RunScript(script, sizeof script / sizeof script[0]);
}

TEST(SaverDeadlines, AnOwedStepIsTriedSoonButNotDuringAHold) {
    static_assert(kSaverCatchUpMs == 10, "the script's times");
    const Line script[] = {
        {__LINE__, kStartStep, 0, 0},
        {__LINE__, kOwedStep, 0, 0},  // the lay-out's step: the strip was not ready
        {__LINE__, kWait, 0, 10},
        {__LINE__, kDue, 10, 1},
        {__LINE__, kOwedStep, 10, 0},
        {__LINE__, kWait, 12, 8},
        {__LINE__, kDue, 20, 1},
        {__LINE__, kOwedStep, 35, 0},
        {__LINE__, kDue, 38, 0},
        // A step of the step timer meanwhile leaves the catch-up where it was.
        {__LINE__, kDue, 40, 1},
        {__LINE__, kOwedStep, 40, 0},
        {__LINE__, kWait, 41, 4},
        {__LINE__, kDue, 45, 1},
        {__LINE__, kGoodStep, 45, 0},  // the strip came: no catch-up
        {__LINE__, kWait, 45, 35},
        // Both passed at once: one step.
        {__LINE__, kOwedStep, 75, 0},
        {__LINE__, kDue, 85, 1},
        {__LINE__, kDue, 85, 0},
        // A step that is not taken asks for no catch-up: the loop sleeps to the next step.
        {__LINE__, kWait, 86, 34},
        // A hold that begins while a step is owed: the catch-up passes without a step, and
        // none is asked for while the hold runs.
        {__LINE__, kOwedStep, 100, 0},
        {__LINE__, kStartHold, 101, 0},
        {__LINE__, kDue, 110, 0},
        {__LINE__, kWait, 110, 29991},
        {__LINE__, kOwedStep, 111, 0},  // a lay-out's step during the hold
        {__LINE__, kWait, 111, 29990},
    };
    RunScript(script, sizeof script / sizeof script[0]);
}
