// How often the reader walks its drive or folder, and what it gives from memory instead.
// No threads: the reader's thread alone calls these (or the caller's, while it borrows the
// stream and the thread waits).
//
// A pass is one walk over every file. A pass small enough to be kept (at most keepBytes,
// or at most costlyKeepBytes when the pass before it cost more to walk than its bytes
// were worth, below) is not walked again for every few bytes: its bytes are given again
// from memory, exactly what a new walk gives while the files do not change, and the tree
// is walked anew at the next boundary between two passes once repeatPauseMs have passed
// since that walk began, or walkShare times as long as the walk was busy, whichever is
// longer (at most longestPauseMs). So changes to a small tree are picked up within about
// a second, and walking takes at most one part in walkShare + 1 of the thread's time.
//
// What a walk costs against what it yields: a pass of few bytes over very many entries
// (a million empty files and one of 300 KB) keeps the thread busy walking for the little
// it gives. When a pass was busy walking for more than one part in walkShare + 1 of the
// time from its start to its end, and it gave at most costlyKeepBytes, the next pass is
// kept however many bytes it has, and repeated as above.
//
// A pass that gives no bytes, or whose walk could not start or failed, is tried again
// after retryPauseMs (or walkShare times its busy time).
//
// Memory: the copy of the pass is grown as its bytes come, and freed when the pass turns
// out too large to keep.
#pragma once

#include "platform/Platform.h"

struct PassPacing {
    int repeatPauseMs;   // least time between two walks of a kept pass
    int retryPauseMs;    // least time between tries of a tree with no bytes
    int walkShare;       // pauses last at least this many times the walk was busy
    int longestPauseMs;  // ...but no longer than this
    int keepBytes;       // a pass this large is always kept
    int costlyKeepBytes; // and one this large after a pass that cost more than it gave
};

struct PassPacer {
    PassPacing pacing;
    char* kept;           // the pass's bytes while it is being kept; null when none
    int keptCapacity;
    int keptLength;       // bytes of the pass kept so far (or of the pass being repeated)
    bool keeping;         // every byte of the pass so far is in `kept`
    bool keepCostly;      // the pass before cost more than it gave: keep up to costlyKeepBytes
    bool repeating;       // giving the kept pass again from memory
    int unitLength;       // the kept pass end to end, as many times as fit a read
    int repeatAt;         // where in that unit the next byte is
    ULONGLONG passStartMs;  // GetTickCount64 when the pass's walk began
    ULONGLONG busyMs;       // time spent in the walk's calls during this pass
    ULONGLONG nextWalkMs;   // not before this may the tree be walked again
};

// What the reader does when a pass has ended.
enum PassOutcome {
    PassWalkOn,      // the pass was too large to keep: the next walk follows at once
    PassRepeat,      // kept: close the walk and give the pass from memory (PassPacerRepeat)
    PassRetryLater,  // failed or gave no bytes: close the walk, try at nextWalkMs
};

// A pacer with nothing kept, whose first walk is due now. False when `pacing` is unusable.
bool PassPacerInit(PassPacer* pacer, const PassPacing& pacing);
void PassPacerFree(PassPacer* pacer);
// True when the tree may be walked (a new walk begun) at `nowMs`.
bool PassPacerWalkDue(const PassPacer* pacer, ULONGLONG nowMs);
// A walk could not start; it had begun at `startMs`.
void PassPacerStartFailed(PassPacer* pacer, ULONGLONG startMs, ULONGLONG nowMs);
// A walk began at `startMs` (the walk's own time to begin counts as busy).
void PassPacerPassBegun(PassPacer* pacer, ULONGLONG startMs, ULONGLONG nowMs);
// The walk gave `count` bytes (0 is fine) in a call that was busy `busyMs`.
void PassPacerGave(PassPacer* pacer, const char* bytes, int count, ULONGLONG busyMs);
// The pass ended (`result` 0) or the walk failed (`result` < 0) at `nowMs`.
PassOutcome PassPacerPassEnded(PassPacer* pacer, int result, ULONGLONG nowMs);
// Gives up to `room` bytes of the kept pass into `to`: the count (at least 1), or 0 once
// the next walk is due at a boundary between two passes (the pacer then stops repeating,
// and the walk takes over so that the stream stays whole passes end to end).
int PassPacerRepeat(PassPacer* pacer, char* to, int room, ULONGLONG nowMs);
