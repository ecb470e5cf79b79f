#include "linux/SaverLaunch.h"

#include "linux/EndSignals.h"
#include "linux/FolderCheck.h"

#include <signal.h>
#include <stdio.h>

#include <new>

namespace {

// How long a start waits to hear whether the folder typed can be opened.
const int kFolderAnswerMs = 500;

const int kStatusBadInput = 2;

}  // namespace

int FailLinuxSaver(const std::string& message) {
    fprintf(stderr, "vellomar: %s\n", message.c_str());
    return kStatusBadInput;
}

int LaunchLinuxSaver(const SaverOptions& options, bool lookAtFolder, LinuxLaunch* launch) {
    LoadLinuxSettings(options, &launch->settings);
    const std::string& folder = launch->settings.folder;
    // From here on the signals that end the program are caught: once the loop runs, they
    // end it the way a key does.
    if (CatchEndSignals() < 0) {
        return FailLinuxSaver("cannot make a pipe for the signals");
    }
    int folderError = 0;
    bool answered = false;
    if (lookAtFolder) {
        sigset_t signals;
        BlockEndSignals(&signals);
        answered = CheckFolder(folder, kFolderAnswerMs, &folderError) > 0;
        RestoreSignals(&signals);
    }
    if (answered && folderError != 0) {
        return FailLinuxSaver(FolderRefusalText(folder, folderError));
    }
    // One that came during the wait ends the program before anything shows.
    int early = TakeEndSignal();
    if (early > 0) {
        EndBySignal(early);
    }
    launch->folder = new (std::nothrow) FolderSource;
    if (!launch->folder) {
        return FailLinuxSaver("not enough memory");
    }
    FolderSourceInit(launch->folder, folder);
    return 0;
}

void StartLinuxReader(SaverModel* model, const LinuxLaunch& launch, int colorDepth) {
    model->source = &launch.folder->source;
    sigset_t signals;
    BlockEndSignals(&signals);
    SaverModelStart(model, launch.settings.saver, colorDepth);
    RestoreSignals(&signals);
}

int EndLinuxSaver(int status, int signal) {
    if (signal > 0) {
        EndBySignal(signal);
    }
    return status;
}
