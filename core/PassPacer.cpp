#include "core/PassPacer.h"

#include <string.h>

namespace {

// A kept pass of a few bytes is given in pieces of about this size, copied end to end, so
// that a tree of a few bytes does not cost a call for every few of them.
const int kRepeatUnitBytes = 64 * 1024;

int KeepLimit(const PassPacer* pacer) {
    const PassPacing& p = pacer->pacing;
    return pacer->keepCostly && p.costlyKeepBytes > p.keepBytes ? p.costlyKeepBytes : p.keepBytes;
}

void DropKept(PassPacer* pacer) {
    HeapFree(GetProcessHeap(), 0, pacer->kept);
    pacer->kept = nullptr;
    pacer->keptCapacity = 0;
    pacer->keptLength = 0;
    pacer->keeping = false;
}

// Room for `length` kept bytes: false when it cannot be had.
bool GrowKept(PassPacer* pacer, int length) {
    if (length <= pacer->keptCapacity) {
        return true;
    }
    long long capacity = pacer->keptCapacity ? pacer->keptCapacity : 16 * 1024;
    while (capacity < length) {
        capacity *= 2;
    }
    char* grown = (char*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)capacity);
    if (!grown) {
        return false;
    }
    if (pacer->keptLength > 0) {
        memcpy(grown, pacer->kept, pacer->keptLength);
    }
    HeapFree(GetProcessHeap(), 0, pacer->kept);
    pacer->kept = grown;
    pacer->keptCapacity = (int)capacity;
    return true;
}

// The pause after a walk that was busy `busyMs`: at least `leastMs`, and long enough that
// walking takes no more than one part in walkShare + 1 of the time.
ULONGLONG NextWalk(const PassPacing& pacing, int leastMs, ULONGLONG busyMs, ULONGLONG nowMs) {
    ULONGLONG pauseMs = busyMs * (ULONGLONG)pacing.walkShare;
    if (pauseMs > (ULONGLONG)pacing.longestPauseMs) {
        pauseMs = (ULONGLONG)pacing.longestPauseMs;
    }
    if (pauseMs < (ULONGLONG)leastMs) {
        pauseMs = (ULONGLONG)leastMs;
    }
    return nowMs + pauseMs;
}

}  // namespace

bool PassPacerInit(PassPacer* pacer, const PassPacing& pacing) {
    *pacer = PassPacer{};
    pacer->pacing = pacing;
    return pacing.keepBytes >= 1 && pacing.walkShare >= 0;
}

void PassPacerFree(PassPacer* pacer) {
    DropKept(pacer);
    pacer->repeating = false;
}

bool PassPacerWalkDue(const PassPacer* pacer, ULONGLONG nowMs) {
    return nowMs >= pacer->nextWalkMs;
}

void PassPacerStartFailed(PassPacer* pacer, ULONGLONG startMs, ULONGLONG nowMs) {
    pacer->nextWalkMs = NextWalk(pacer->pacing, pacer->pacing.retryPauseMs, nowMs - startMs, nowMs);
}

void PassPacerPassBegun(PassPacer* pacer, ULONGLONG startMs, ULONGLONG nowMs) {
    pacer->passStartMs = startMs;
    pacer->busyMs = nowMs - startMs;
    pacer->keptLength = 0;
    pacer->keeping = true;
    pacer->repeating = false;
}

void PassPacerGave(PassPacer* pacer, const char* bytes, int count, ULONGLONG busyMs) {
    pacer->busyMs += busyMs;
    if (!pacer->keeping || count <= 0) {
        return;
    }
    if (count > KeepLimit(pacer) - pacer->keptLength || !GrowKept(pacer, pacer->keptLength + count)) {
        DropKept(pacer);
        return;
    }
    memcpy(pacer->kept + pacer->keptLength, bytes, count);
    pacer->keptLength += count;
}

PassOutcome PassPacerPassEnded(PassPacer* pacer, int result, ULONGLONG nowMs) {
    bool gaveBytes = pacer->keptLength > 0 || !pacer->keeping;
    ULONGLONG spanMs = nowMs - pacer->passStartMs;
    // Busy walking for more than its share of the pass's time: the next pass is worth
    // keeping if it can be.
    pacer->keepCostly = pacer->busyMs * (ULONGLONG)(pacer->pacing.walkShare + 1) > spanMs + 1;
    if (result == 0 && pacer->keeping && pacer->keptLength > 0) {
        int unit = pacer->keptLength < kRepeatUnitBytes ? (kRepeatUnitBytes / pacer->keptLength) * pacer->keptLength
                                                        : pacer->keptLength;
        if (GrowKept(pacer, unit)) {
            for (int have = pacer->keptLength; have < unit;) {
                int count = have < unit - have ? have : unit - have;
                memcpy(pacer->kept + have, pacer->kept, count);
                have += count;
            }
        } else {
            unit = pacer->keptLength;
        }
        pacer->unitLength = unit;
        pacer->repeatAt = 0;
        pacer->repeating = true;
        pacer->nextWalkMs = NextWalk(pacer->pacing, pacer->pacing.repeatPauseMs, pacer->busyMs, nowMs);
        return PassRepeat;
    }
    DropKept(pacer);
    if (result < 0 || !gaveBytes) {
        pacer->nextWalkMs = NextWalk(pacer->pacing, pacer->pacing.retryPauseMs, pacer->busyMs, nowMs);
        return PassRetryLater;
    }
    // Too large to keep: it gave more than the copy holds, so walks come at most once per
    // that many bytes; the stream starts the next pass at its next read.
    PassPacerPassBegun(pacer, nowMs, nowMs);
    return PassWalkOn;
}

int PassPacerRepeat(PassPacer* pacer, char* to, int room, ULONGLONG nowMs) {
    bool due = nowMs >= pacer->nextWalkMs;
    int inPass = pacer->repeatAt % pacer->keptLength;
    if (due && inPass == 0) {
        pacer->repeating = false;
        return 0;
    }
    int count = room < pacer->unitLength - pacer->repeatAt ? room : pacer->unitLength - pacer->repeatAt;
    if (due && count > pacer->keptLength - inPass) {
        count = pacer->keptLength - inPass;
    }
    memcpy(to, pacer->kept + pacer->repeatAt, count);
    pacer->repeatAt = (pacer->repeatAt + count) % pacer->unitLength;
    return count;
}
