// When the saver steps: what the passing of each of its timers does, and when the
// catch-up timer runs. Every front end follows these rules, whichever way its timers run:
// the Windows saver has the window system run them (SetTimer, with the timer's value as
// its id, and WM_TIMER); a loop that waits by itself keeps their deadlines
// (SaverDeadlines.h).
//
//   timer      runs                                     when it passes
//   step       from the start, R, the end of a hold,    a step
//              an activation
//   hold       from P or a deactivation, in the step    the step timer in its place, and a
//              timer's place                            step at once
//   catch-up   beside the step timer while a step is    a step; during a hold, nothing (it
//              owed and no hold runs                    stops)
//
// A lay-out takes its first step at once (SaverModelSetUp), rather than a whole delay
// later.
#pragma once

#include "core/SaverModel.h"

// What the front end does when one of the saver's timers passes: starts `start` in place
// of the model's running timer (the step or the hold timer) unless it is SaverNoTimer,
// then takes a step when `step` is set. The catch-up timer's need is asked afresh after
// either (SaverCatchUpRuns).
struct SaverTimerAction {
    SaverTimerStart start;
    bool step;
};

SaverTimerAction SaverTimerPassed(const SaverModel* model, SaverTimer timer);
// What the front end does for a key (`key` as SaverKeyCommand takes it): starts `start` in
// place of the model's running timer unless it is SaverNoTimer (P starts a new hold of
// the whole length, also during a hold; R the step timer), captures the held frame when
// `capture` is set (written or not, the hold goes on), and ends the saver when `end` is set:
// any key that is no command ends a saver that reads keys.
struct SaverKeyAction {
    SaverTimerStart start;
    bool capture;
    bool end;
};

SaverKeyAction SaverKeyPressed(const SaverModel* model, char key);
// True while the catch-up timer is to run: the last step found its strip not ready
// (owedStep) and no hold runs, so the step is tried again kSaverCatchUpMs later rather
// than a whole delay later.
bool SaverCatchUpRuns(const SaverModel* model);
