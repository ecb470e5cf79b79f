// The saver's timers for a front end whose loop waits by itself (poll with a timeout)
// rather than being sent timer messages: the next deadline of the model's running timer
// (step or hold) and of the catch-up timer, in milliseconds on the platform's monotonic
// clock (GetTickCount64), started and passed by the rules of SaverSchedule.h.
//
//   event                        call                          then
//   the start, P, R              SaverDeadlinesStart           -
//   woken up                     SaverDeadlinesDue             a step when it says so, and
//                                                              SaverDeadlinesStepped after it
//   a lay-out's step             SaverDeadlinesStepped         -
//   going to wait                SaverDeadlinesWaitMs          wait at most that long
//
// The step timer is periodic: the next step is a delay after the last was due, or at once
// when that has passed too, so that steps do not pile up behind a slow one. The catch-up
// timer runs once for each step that owes one: a step that is not taken (the front end
// shows something else) asks for no other.
#pragma once

#include "core/SaverModel.h"

struct SaverDeadlines {
    ULONGLONG due;         // when the model's running timer passes (model.timer says which)
    int periodMs;          // its period
    ULONGLONG catchUpDue;  // when the catch-up timer passes, while catchingUp
    bool catchingUp;
};

// Starts `start` in place of the model's running timer, at `now`, and records it in the
// model.
void SaverDeadlinesStart(SaverDeadlines* deadlines, SaverModel* model, SaverTimerStart start, ULONGLONG now);
// Passes the timers whose deadlines `now` has reached: 1 when a step is to be taken now
// (once, however many of them passed), else 0.
int SaverDeadlinesDue(SaverDeadlines* deadlines, SaverModel* model, ULONGLONG now);
// After a step of the model: starts the catch-up timer when the step owes another, stops
// it when it owes none or a hold runs.
void SaverDeadlinesStepped(SaverDeadlines* deadlines, const SaverModel* model, ULONGLONG now);
// How long the loop may wait before the next deadline: milliseconds from `now`, 0 when
// one has passed, -1 when no timer runs.
int SaverDeadlinesWaitMs(const SaverDeadlines* deadlines, const SaverModel* model, ULONGLONG now);
