#include "linux/IdleWatch.h"

#include "linux/EndSignals.h"
#include "linux/SaverLaunch.h"
#include "linux/SessionLock.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// While an idle period is kept from starting the saver (a lock, an inhibitor), how often
// the watcher looks again.
const int kRecheckMs = 1000;
// Without a pidfd the saver's end is looked for this often.
const int kChildPollMs = 100;
// How long the saver has to take its surfaces down after TERM before it is killed.
const int kChildEndMs = 1000;

struct IdleWatch {
    const IdleSource* source;
    void* state;
    IdleState now;
    unsigned startedPeriod;  // the idle period the saver last started in (0: none yet)
    bool recheck;            // an idle period waits for a lock or an inhibitor to go
    std::vector<std::string> saverArguments;
    pid_t child;
    int childDescriptor;  // a pidfd, readable once the child ended; -1 without one
};

// The program itself is the saver: /proc/self/exe is this very program even when its file
// was replaced or is reached by a link, and argv[0] stays what the user typed.
pid_t StartSaver(const IdleWatch& watch, int* descriptor) {
    std::vector<const char*> words;
    for (const std::string& word : watch.saverArguments) {
        words.push_back(word.c_str());
    }
    words.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv("/proc/self/exe", (char* const*)words.data());
        _exit(127);
    }
    *descriptor = child > 0 ? (int)syscall(SYS_pidfd_open, child, 0) : -1;
    return child;
}

// Reaps the child if it ended: true once it has (or there is none).
bool ReapSaver(IdleWatch* watch, bool wait) {
    if (watch->child <= 0) {
        return true;
    }
    int status = 0;
    pid_t got;
    do {
        got = waitpid(watch->child, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0) {
        return false;
    }
    if (watch->childDescriptor >= 0) {
        close(watch->childDescriptor);
    }
    watch->child = 0;
    watch->childDescriptor = -1;
    return true;
}

void EndSaver(IdleWatch* watch) {
    if (watch->child <= 0) {
        return;
    }
    kill(watch->child, SIGTERM);
    long long waited = 0;
    while (!ReapSaver(watch, false) && waited < kChildEndMs) {
        if (watch->childDescriptor >= 0) {
            struct pollfd end = {watch->childDescriptor, POLLIN, 0};
            poll(&end, 1, kChildEndMs);
            waited += kChildEndMs;
        } else {
            usleep(kChildPollMs * 1000);
            waited += kChildPollMs;
        }
    }
    if (watch->child > 0) {
        kill(watch->child, SIGKILL);
        ReapSaver(watch, true);
    }
}

// A new idle period with no saver showing starts one, unless the session is locked or
// idle is inhibited; then the same period is looked at again a second later.
void StartIfIdle(IdleWatch* watch) {
    watch->recheck = false;
    if (watch->child > 0 || !watch->now.idle || watch->now.periods == watch->startedPeriod) {
        return;
    }
    bool inhibited = watch->source->inhibited && watch->source->inhibited(watch->state);
    if (inhibited || SessionLocked()) {
        watch->recheck = true;
        return;
    }
    watch->startedPeriod = watch->now.periods;
    watch->child = StartSaver(*watch, &watch->childDescriptor);
}

int OpenFirstSource(const SaverOptions& options, int idleMs, const IdleSource* const* sources, size_t count,
                    IdleWatch* watch) {
    std::string names;
    for (size_t i = 0; i < count; i++) {
        std::string error;
        int opened = sources[i]->open(options, idleMs, &watch->state, &error);
        if (opened < 0) {
            return FailLinuxSaver(error);
        }
        if (opened > 0) {
            watch->source = sources[i];
            return 0;
        }
        names += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(sources[i]->name);
    }
    return FailLinuxSaver("no idle source in this session (none of " + names + ")");
}

}  // namespace

int RunIdleWatch(const SaverOptions& options, int argc, const char* const* argv, const IdleSource* const* sources,
                 size_t count) {
    // The settings and their folder, as the saver would refuse them, are the user's to hear
    // of now rather than after the first idle period; the end signals are caught from here.
    LinuxLaunch launch;
    int status = LaunchLinuxSaver(options, true, &launch);
    if (status != 0) {
        return status;
    }
    // The watcher reads no folder: the source is the saver's, which makes its own.
    delete launch.folder;
    IdleWatch watch = {};
    watch.childDescriptor = -1;
    watch.saverArguments.push_back(argc > 0 ? argv[0] : "vellomar");
    for (const std::string& word : SaverArgumentsWithoutIdle(argc, argv)) {
        watch.saverArguments.push_back(word);
    }
    // An end signal ends the watcher at once while a source's display or bus may not
    // answer; from the source's answer on, the loop takes it, to end the saver first.
    status = OpenFirstSource(options, launch.settings.idleSeconds * 1000, sources, count, &watch);
    if (status != 0) {
        return status;
    }
    EndSignalsWait();
    const IdleSource& source = *watch.source;
    if (source.read(watch.state, &watch.now) < 0) {
        source.close(watch.state);
        return 0;
    }
    for (;;) {
        StartIfIdle(&watch);
        struct pollfd fds[3] = {
            {EndSignalDescriptor(), POLLIN, 0},
            {source.descriptor(watch.state), POLLIN, 0},
            {watch.childDescriptor, POLLIN, 0},
        };
        int timeout = source.timeoutMs(watch.state);
        int most = watch.recheck ? kRecheckMs : watch.child > 0 && watch.childDescriptor < 0 ? kChildPollMs : -1;
        if (most >= 0 && (timeout < 0 || timeout > most)) {
            timeout = most;
        }
        int ready = poll(fds, watch.childDescriptor >= 0 ? 3 : 2, timeout);
        if (ready < 0 && errno != EINTR) {
            break;
        }
        int signal = TakeEndSignal();
        if (signal > 0) {
            EndSaver(&watch);
            source.close(watch.state);
            EndBySignal(signal);
        }
        ReapSaver(&watch, false);
        if ((fds[1].revents || ready == 0) && source.read(watch.state, &watch.now) < 0) {
            break;
        }
    }
    // The source is gone with the session: so is what showed in it.
    EndSaver(&watch);
    source.close(watch.state);
    return 0;
}
