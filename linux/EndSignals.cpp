#include "linux/EndSignals.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

const int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// Set before the handler is installed, never changed afterwards.
int readEnd = -1;
int writeEnd = -1;
// Set while a signal ends the process at once (CatchEndSignals until EndSignalsWait).
volatile sig_atomic_t endAtOnce = 0;

// Only what is safe in a handler: one write that never blocks (a full pipe holds a
// signal already), errno as it was.
void OnEndSignal(int signal) {
    if (endAtOnce) {
        // sigaction and raise are safe in a handler; the signal, blocked while its
        // handler runs, is delivered with its default action once the handler returns.
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
        raise(signal);
        return;
    }
    int saved = errno;
    unsigned char number = (unsigned char)signal;
    ssize_t written = write(writeEnd, &number, 1);
    (void)written;
    errno = saved;
}

sigset_t EndSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kEndSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

}  // namespace

int CatchEndSignals(void) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        return -1;
    }
    readEnd = ends[0];
    writeEnd = ends[1];
    endAtOnce = 1;
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    action.sa_mask = EndSet();  // one handler at a time
    action.sa_flags = SA_RESTART;
    for (int signal : kEndSignals) {
        sigaction(signal, &action, nullptr);
    }
    return 1;
}

void EndSignalsWait(void) {
    endAtOnce = 0;
}

int EndSignalDescriptor(void) {
    return readEnd;
}

int TakeEndSignal(void) {
    unsigned char numbers[16];
    ssize_t got = readEnd >= 0 ? read(readEnd, numbers, sizeof numbers) : -1;
    return got > 0 ? numbers[0] : 0;
}

void BlockEndSignals(sigset_t* saved) {
    sigset_t set = EndSet();
    pthread_sigmask(SIG_BLOCK, &set, saved);
}

void RestoreSignals(const sigset_t* saved) {
    pthread_sigmask(SIG_SETMASK, saved, nullptr);
}

void EndBySignal(int signal) {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    // Not reached while the signal's default action ends the process.
    _exit(128 + signal);
}
