// vellomar -on-idle: a watcher that stays in the session's background and runs the saver,
// as a child of its own program with the same options but -on-idle, each time the session
// has been idle for the settings' IdleSeconds (or -on-idle's number), as the desktop
// counts idle. The saver is the whole program as `vellomar` runs it (settings, keys,
// capture, messages and its end on input); its state dies with it. The watcher opens no
// surface: it only listens to one idle source, the first of the program's table that the
// session offers.
//
//   the watcher waits for              then
//   a new idle period of the source    starts the saver, unless the session is locked
//                                      (logind's LockedHint) or the source says idle is
//                                      inhibited: then it looks again each second while
//                                      that period lasts
//   the saver's end                    waits for the next idle period (input ended it)
//   TERM, INT, HUP or QUIT             sends TERM to the saver, waits for it at most a
//                                      second, and ends by that signal
//   the source's end (the session's)   ends the saver and itself, status 0
#pragma once

#include "linux/SaverOptions.h"

#include <stddef.h>

#include <string>

// What a source says: whether the session is idle now, and how many idle periods began
// since it was opened (so that a period that began and ended between two reads, or one
// that began again while the saver ran, is not mistaken for the one before).
struct IdleState {
    bool idle;
    unsigned periods;
};

// One way of hearing the session's idle, as a few functions over a state of its own.
struct IdleSource {
    const char* name;  // as -help names it
    // Opens it for idle periods of `idleMs`: 1 with `*state` its own; 0 when the session
    // does not offer it (the next in the table is tried); -1 when it is there but must not
    // be used, with the reason in `error` (the watcher ends with status 2).
    int (*open)(const SaverOptions& options, int idleMs, void** state, std::string* error);
    // The descriptor whose input means something may have changed.
    int (*descriptor)(void* state);
    // Milliseconds until read must be called even if the descriptor stays silent; -1: never.
    int (*timeoutMs)(void* state);
    // Takes what came: 1 with `now` filled; -1 when the source is gone (the session ended).
    int (*read)(void* state, IdleState* now);
    // True while the desktop keeps the session from going idle (a video playing); null
    // where the source's own idle already leaves those periods out.
    bool (*inhibited)(void* state);
    void (*close)(void* state);
};

// Runs the watcher for the parsed options (onIdle set) over the first source of
// `sources` that opens; `argc` and `argv` are main's, from which the saver's command line
// is made. Returns the exit status: 2 for bad input (the settings' folder, as `vellomar`
// refuses it) or no idle source, after one line on standard error; 0 when the session
// ended. An end signal ends the process by that signal.
int RunIdleWatch(const SaverOptions& options, int argc, const char* const* argv, const IdleSource* const* sources,
                 size_t count);
