// Threads, the exclusive lock, the condition variable, the tick count and the interlocked
// counts over POSIX threads and the monotonic clock.
//
// The lock and the condition hold a pthread_mutex_t and a pthread_cond_t in their own
// bytes, so that a record costs no allocation and needs no destruction, as on the
// platform. Zero bytes are both host records' static initialisers (a default mutex, a
// condition on no particular clock): a zero-filled record is ready. Timed waits give the
// clock to each wait (pthread_cond_clockwait), so the condition needs no attribute for it.
//
// A thread handle is a small record of the pthread_t; the start routine and its
// parameter go to the new thread in one of their own, which it frees, so that closing
// the handle at once is safe.
#include "platform/native/Win32Subset.h"

#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <stdlib.h>
#include <time.h>

static_assert(sizeof(pthread_mutex_t) <= sizeof(SRWLOCK), "SRWLOCK holds a pthread_mutex_t");
static_assert(alignof(pthread_mutex_t) <= alignof(SRWLOCK), "SRWLOCK aligns a pthread_mutex_t");
static_assert(sizeof(pthread_cond_t) <= sizeof(CONDITION_VARIABLE), "CONDITION_VARIABLE holds a pthread_cond_t");
static_assert(alignof(pthread_cond_t) <= alignof(CONDITION_VARIABLE), "CONDITION_VARIABLE aligns a pthread_cond_t");

namespace {

struct NativeThread {
    pthread_t thread;
};

struct ThreadStart {
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
};

LONG volatile lastThreadId = 0;

pthread_mutex_t* MutexOf(PSRWLOCK lock) {
    return (pthread_mutex_t*)lock->opaque;
}

pthread_cond_t* CondOf(PCONDITION_VARIABLE condition) {
    return (pthread_cond_t*)condition->opaque;
}

void* RunThread(void* parameter) {
    ThreadStart start = *(ThreadStart*)parameter;
    free(parameter);
    start.start(start.parameter);
    return nullptr;
}

// The platform rounds a stack up to its allocation granularity; the host wants at least
// its own least size.
size_t StackBytes(SIZE_T asked) {
    const size_t granularity = 64 * 1024;
    size_t bytes = asked < (size_t)PTHREAD_STACK_MIN ? (size_t)PTHREAD_STACK_MIN : asked;
    return (bytes + granularity - 1) / granularity * granularity;
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId) {
    if (attributes || flags || !start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    NativeThread* handle = (NativeThread*)malloc(sizeof(NativeThread));
    ThreadStart* run = (ThreadStart*)malloc(sizeof(ThreadStart));
    if (!handle || !run) {
        free(handle);
        free(run);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    run->start = start;
    run->parameter = parameter;
    pthread_attr_t attr;
    int result = pthread_attr_init(&attr);
    if (result == 0 && stackSize) {
        result = pthread_attr_setstacksize(&attr, StackBytes(stackSize));
    }
    if (result == 0) {
        result = pthread_create(&handle->thread, &attr, RunThread, run);
    }
    pthread_attr_destroy(&attr);
    if (result != 0) {
        free(handle);
        free(run);
        SetLastError(result == EINVAL ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId) {
        *threadId = (DWORD)InterlockedIncrement(&lastThreadId);
    }
    return handle;
}

BOOL CloseHandle(HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    NativeThread* thread = (NativeThread*)handle;
    pthread_detach(thread->thread);
    free(thread);
    return TRUE;
}

void InitializeSRWLock(PSRWLOCK lock) {
    *lock = SRWLOCK_INIT;
}

void AcquireSRWLockExclusive(PSRWLOCK lock) {
    pthread_mutex_lock(MutexOf(lock));
}

void ReleaseSRWLockExclusive(PSRWLOCK lock) {
    pthread_mutex_unlock(MutexOf(lock));
}

void InitializeConditionVariable(PCONDITION_VARIABLE condition) {
    *condition = CONDITION_VARIABLE_INIT;
}

BOOL SleepConditionVariableSRW(PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD milliseconds, ULONG flags) {
    if (flags != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (milliseconds == INFINITE) {
        pthread_cond_wait(CondOf(condition), MutexOf(lock));
        return TRUE;
    }
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += (long)(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    if (pthread_cond_clockwait(CondOf(condition), MutexOf(lock), CLOCK_MONOTONIC, &deadline) == ETIMEDOUT) {
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
    }
    return TRUE;
}

void WakeConditionVariable(PCONDITION_VARIABLE condition) {
    pthread_cond_signal(CondOf(condition));
}

void WakeAllConditionVariable(PCONDITION_VARIABLE condition) {
    pthread_cond_broadcast(CondOf(condition));
}

ULONGLONG GetTickCount64(void) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (ULONGLONG)now.tv_sec * 1000 + (ULONGLONG)now.tv_nsec / 1000000;
}

LONG InterlockedIncrement(LONG volatile* value) {
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

LONG InterlockedDecrement(LONG volatile* value) {
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}
