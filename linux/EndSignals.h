// The signals that end the program: TERM (the framework's, and kill's), INT, HUP and QUIT.
// Their default action ends the process where it stands, but a process is gone only once
// each of its threads is, and a reader thread in a read of a folder that does not answer
// (a FUSE request that the file system has taken) waits through any signal, SIGKILL too:
// until the read returned, the connection to the display would stay open, and with it the
// window and the grabs. So they are caught: the handler only writes the signal's number into a pipe
// that the loop polls beside the connection; the loop then takes the window down as for
// a key, closes the connection, and the program ends by the same signal, with its default
// action, so that whoever started it sees it ended by that signal.
#pragma once

#include <signal.h>

// Catches them: 1; -1 when the pipe cannot be made (they keep their default action).
// Until EndSignalsWait, one that comes ends the process at once, by its default action:
// the start's first talk with a display that does not answer (a stopped compositor or X
// server) waits without end inside the display's library, where the loop never polls the
// pipe; and until the display answers there is no window or surface that the end could
// leave behind.
int CatchEndSignals(void);
// From now on they wait in the pipe for the loop (the display answered).
void EndSignalsWait(void);
// The end of the pipe that is readable once one came; -1 when they are not caught.
int EndSignalDescriptor(void);
// The signal that came, or 0 when none did; never waits.
int TakeEndSignal(void);
// Blocks them in the calling thread until RestoreSignals: the threads it starts meanwhile
// keep them blocked for good. The kernel may give a signal meant for the process to any
// thread that does not block it, and one waiting in a read of a stalled folder would
// not run the handler until the read returned.
void BlockEndSignals(sigset_t* saved);
void RestoreSignals(const sigset_t* saved);
// Ends the process by `signal` with its default action (a core, for QUIT, where the
// limits allow one).
[[noreturn]] void EndBySignal(int signal);
