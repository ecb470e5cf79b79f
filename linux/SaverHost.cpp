#include "linux/SaverHost.h"

#include "core/SaverInput.h"
#include "core/SaverSchedule.h"
#include "linux/CaptureFile.h"
#include "linux/EndSignals.h"
#include "linux/FolderCheck.h"
#include "linux/QuotedText.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>

namespace {

// How long, at most, the loop sleeps before it asks again whether the folder can be read.
const int kFolderLookMs = 1000;

// Asks the model whether the folder can be read, and tells it once on standard error
// (the framework keeps its programs' standard error in its log) when that changes to a
// problem. The reader alone touches the folder, on its own thread, and tries it again by
// itself; asking costs a lock and no system call, so it is asked at every wake-up. True
// when the state changed: the display then shows the problem instead of the picture, or
// the picture again.
bool NoteFolder(LinuxSaverHost* host) {
    std::string problem = FolderProblemText(SaverModelReadProblem(&host->model));
    if (problem == host->folderProblem) {
        return false;
    }
    if (!problem.empty()) {
        fprintf(stderr, "vellomar: cannot read the folder %s: %s\n", QuotedText(host->folder->folder).c_str(),
                problem.c_str());
    }
    host->folderProblem = problem;
    return true;
}

// A signal that ends the program came: it ends as after a key, and then by that signal.
void TakeSignal(LinuxSaverHost* host) {
    int signal = TakeEndSignal();
    if (signal > 0) {
        host->endSignal = signal;
        host->exitStatus = 128 + signal;
    }
}

// Each time the timers pass, one more step is due: the loop wakes at every step's
// deadline, as the display's picture comes or not, so that the steps a second are the
// Delay's whether the display shows each at once or several at its next frame.
void CountDueSteps(LinuxSaverHost* host) {
    // A step moves a row at least: more steps than the frame has rows are never taken at
    // once, however long the display has not shown one.
    int most = host->model.frame.height > 0 ? host->model.frame.height : 1;
    if (SaverDeadlinesDue(&host->deadlines, &host->model, GetTickCount64()) && host->stepsDue < most) {
        host->stepsDue++;
    }
}

// The sleep until the next deadline; a problem that comes during a hold or between steps
// far apart is seen soon.
int WaitMs(const LinuxSaverHost* host) {
    int timeout = SaverDeadlinesWaitMs(&host->deadlines, &host->model, GetTickCount64());
    if (SaverModelShowsFrame(&host->model) && (timeout < 0 || timeout > kFolderLookMs)) {
        timeout = kFolderLookMs;
    }
    return timeout;
}

}  // namespace

char KeySymLetter(uint32_t symbol) {
    // The keysyms of the Latin letters are their ASCII codes.
    if (symbol >= 'a' && symbol <= 'z') {
        return (char)('A' + (symbol - 'a'));
    }
    if (symbol >= 'A' && symbol <= 'Z') {
        return (char)symbol;
    }
    return '\0';
}

int LinuxSaverHostLaunch(LinuxSaverHost* host, const SaverOptions& options, bool lookAtFolder,
                         LinuxLaunch* launch) {
    *host = LinuxSaverHost();
    host->options = options;
    host->exitStatus = -1;
    int status = LaunchLinuxSaver(options, lookAtFolder, launch);
    if (status != 0) {
        return status;
    }
    host->folder = launch->folder;
    host->capturePath = launch->settings.capture;
    return 0;
}

void LinuxSaverHostStartReader(LinuxSaverHost* host, const LinuxLaunch& launch, int colorDepth) {
    StartLinuxReader(&host->model, launch, colorDepth);
    NoteFolder(host);
    if (host->options.fps) {
        host->showFps = true;
        FpsMeterStart(&host->fps, GetTickCount64(), ProcessCpuSeconds());
    }
}

int LinuxSaverHostRun(LinuxSaverHost* host, const LinuxDisplayTable& table) {
    host->display = &table;
    LinuxSaverHostStartTimer(host, SaverStepStart(&host->model));
    while (host->exitStatus < 0) {
        table.update(host);
        if (host->exitStatus >= 0) {
            break;
        }
        if (NoteFolder(host)) {
            table.drawAll(host);
        }
        CountDueSteps(host);
        // A message is the display's whole say: the steps that come due meanwhile are not
        // taken, and the picture comes back whole, from the frame bits, once it goes.
        if (host->stepsDue > 0 && table.showsMessage(host)) {
            host->stepsDue = 0;
        }
        if (host->stepsDue > 0) {
            table.drawSteps(host);
        }
        if (host->exitStatus >= 0) {
            break;
        }
        table.wait(host, WaitMs(host));
    }
    table.end(host);
    host->display = nullptr;
    return EndLinuxSaver(host->exitStatus, host->endSignal);
}

void LinuxSaverHostStartTimer(LinuxSaverHost* host, SaverTimerStart start) {
    SaverDeadlinesStart(&host->deadlines, &host->model, start, GetTickCount64());
    if (start.timer == SaverHoldTimer) {
        host->stepsDue = 0;
    }
}

void LinuxSaverHostKey(LinuxSaverHost* host, uint32_t symbol) {
    SaverKeyAction action = SaverKeyPressed(&host->model, KeySymLetter(symbol));
    if (action.start.timer != SaverNoTimer) {
        LinuxSaverHostStartTimer(host, action.start);
    }
    if (action.capture) {
        bool message = host->display && host->display->showsMessage(host);
        CaptureHeldFrame(&host->model, host->capturePath, message);
    }
    if (action.end) {
        LinuxSaverHostEnd(host);
    }
}

void LinuxSaverHostPointerAt(LinuxSaverHost* host, int x, int y) {
    if (!host->pointerKnown) {
        host->pointerKnown = true;
        host->pointerX = x;
        host->pointerY = y;
        return;
    }
    if (PointerMovedPastSlack(x - host->pointerX, y - host->pointerY)) {
        LinuxSaverHostEnd(host);
    }
}

void LinuxSaverHostEnd(LinuxSaverHost* host) {
    if (host->exitStatus < 0) {
        host->exitStatus = 0;
    }
}

int LinuxSaverHostLayOut(LinuxSaverHost* host, const RECT& area) {
    int rows = SaverModelSetUp(&host->model, area);
    SaverDeadlinesStepped(&host->deadlines, &host->model, GetTickCount64());
    return rows;
}

int LinuxSaverHostTakeSteps(LinuxSaverHost* host, int frameRows) {
    int moved = 0;
    while (host->stepsDue > 0 && (moved == 0 || moved < frameRows)) {
        host->stepsDue--;
        int rows = SaverModelStep(&host->model);
        SaverDeadlinesStepped(&host->deadlines, &host->model, GetTickCount64());
        if (rows <= 0) {
            break;
        }
        moved += rows;
        if (host->showFps) {
            FpsMeterStep(&host->fps, GetTickCount64(), ProcessCpuSeconds());
        }
    }
    host->stepsDue = 0;
    return moved;
}

short LinuxSaverHostPoll(LinuxSaverHost* host, int fd, short events, int timeoutMs) {
    pollfd ready[2] = {{fd, events, 0}, {EndSignalDescriptor(), POLLIN, 0}};
    if (poll(ready, 2, timeoutMs) <= 0) {
        return 0;
    }
    if (ready[1].revents & POLLIN) {
        TakeSignal(host);
    }
    return ready[0].revents;
}
