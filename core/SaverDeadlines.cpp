/*
 * Keeps the running timer and the catch-up timer as absolute times that a loop compares with the
 * clock. The model says which timer runs and the deadlines say when, so SaverDeadlinesStart sets
 * both together.
 */
#include "core/SaverDeadlines.h"

#include "core/SaverSchedule.h"

#include <limits.h>

namespace {

int MsFrom(ULONGLONG now, ULONGLONG due) {
    // Tested first, since the unsigned subtraction below would wrap for a passed deadline.
    if (due <= now) {
        return 0;
    }
    ULONGLONG ms = due - now;
    return ms > INT_MAX ? INT_MAX : (int)ms;
}

}  // namespace

void SaverDeadlinesStart(SaverDeadlines* deadlines, SaverModel* model, SaverTimerStart start, ULONGLONG now) {
    model->timer = start.timer;
    deadlines->periodMs = start.periodMs;
    deadlines->due = now + (ULONGLONG)(start.periodMs > 0 ? start.periodMs : 0);
}

int SaverDeadlinesDue(SaverDeadlines* deadlines, SaverModel* model, ULONGLONG now) {
    bool step = false;
    if (model->timer != SaverNoTimer && now >= deadlines->due) {
        SaverTimer passed = model->timer;
        SaverTimerAction action = SaverTimerPassed(model, passed);
        if (action.start.timer != SaverNoTimer) {
            SaverDeadlinesStart(deadlines, model, action.start, now);
        } else if (passed == SaverStepTimer) {
            // Counted from the last deadline, so lateness does not add up: due 1000, period 50,
            // now 1020 gives 1050. At now 1100 that has passed too, and due becomes 1100.
            deadlines->due += (ULONGLONG)deadlines->periodMs;
            if (deadlines->due <= now) {
                deadlines->due = now;
            }
        }
        step = action.step;
    }
    if (deadlines->catchingUp && now >= deadlines->catchUpDue) {
        deadlines->catchingUp = false;
        // The call stands left of || so that it runs even when a step is already due.
        step = SaverTimerPassed(model, SaverCatchUpTimer).step || step;
    }
    return step ? 1 : 0;
}

void SaverDeadlinesStepped(SaverDeadlines* deadlines, const SaverModel* model, ULONGLONG now) {
    bool runs = SaverCatchUpRuns(model);
    // A catch-up already running keeps its deadline; further steps do not put it off.
    if (runs && !deadlines->catchingUp) {
        deadlines->catchUpDue = now + kSaverCatchUpMs;
    }
    deadlines->catchingUp = runs;
}

int SaverDeadlinesWaitMs(const SaverDeadlines* deadlines, const SaverModel* model, ULONGLONG now) {
    int wait = -1;
    if (model->timer != SaverNoTimer) {
        wait = MsFrom(now, deadlines->due);
    }
    if (deadlines->catchingUp) {
        int catchUp = MsFrom(now, deadlines->catchUpDue);
        wait = wait < 0 || catchUp < wait ? catchUp : wait;
    }
    return wait;
}
