// The platform's exclusive lock (an SRW lock, taken exclusively only) as a lock the
// thread-safety analysis knows (ThreadAnnotations.h): fields say GUARDED_BY a ThreadLock
// and functions REQUIRES it, and a clang build checks every access against them. The
// platform's own calls know nothing of this, so they are reached through these alone.
#pragma once

#include "core/ThreadAnnotations.h"
#include "platform/Platform.h"

struct CAPABILITY("mutex") ThreadLock {
    SRWLOCK srw;
};

void ThreadLockInit(ThreadLock* lock);
void ThreadLockTake(ThreadLock* lock) ACQUIRE(lock);
void ThreadLockLeave(ThreadLock* lock) RELEASE(lock);
// Waits on `wake` until it is woken or `ms` have passed (INFINITE: no limit), the lock
// given up meanwhile and held again on return, as SleepConditionVariableSRW does.
void ThreadLockSleep(ThreadLock* lock, CONDITION_VARIABLE* wake, DWORD ms) REQUIRES(lock);

inline void ThreadLockInit(ThreadLock* lock) NO_THREAD_SAFETY_ANALYSIS {
    InitializeSRWLock(&lock->srw);
}

inline void ThreadLockTake(ThreadLock* lock) NO_THREAD_SAFETY_ANALYSIS {
    AcquireSRWLockExclusive(&lock->srw);
}

inline void ThreadLockLeave(ThreadLock* lock) NO_THREAD_SAFETY_ANALYSIS {
    ReleaseSRWLockExclusive(&lock->srw);
}

inline void ThreadLockSleep(ThreadLock* lock, CONDITION_VARIABLE* wake, DWORD ms) NO_THREAD_SAFETY_ANALYSIS {
    SleepConditionVariableSRW(wake, &lock->srw, ms, 0);
}
