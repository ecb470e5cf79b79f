// The start and the end that both Linux front ends go through around their own display:
// the settings, the signals that end the program caught, a standalone start's look at the
// folder, the folder's source for the reader, the reader started, and the end by a signal
// that came.
//
//   front end                      call                  then
//   before its display is opened   LaunchLinuxSaver      ends with the status it gives, if any
//   once its display answered      EndSignalsWait        (until then a signal ends it at once)
//   once it knows the colour depth StartLinuxReader      -
//   after its teardown             EndLinuxSaver         returns that from main
#pragma once

#include "core/SaverModel.h"
#include "linux/FolderWalk.h"
#include "linux/LinuxSettings.h"
#include "linux/SaverOptions.h"

#include <string>

struct LinuxLaunch {
    LinuxSettings settings;
    // The reader's source, on the heap and never freed: a thread blocked in a read of a
    // folder that does not answer reads the folder's name at every walk for as long as it
    // runs, which may be past the end of main.
    FolderSource* folder;
};

// Loads the settings (LoadLinuxSettings), catches the end signals (EndSignals.h), and,
// when `lookAtFolder` is set (a program that covers the screen by itself), looks whether
// the folder can be opened: one typed wrong is the user's to hear of at once, before a
// surface covers the screen, but one that does not answer is waited for only half a
// second, and then told on the screen once it answers. A signal that comes meanwhile ends
// the program by that signal. 0 when the front end may open its display; else the exit
// status, after the line on standard error.
int LaunchLinuxSaver(const SaverOptions& options, bool lookAtFolder, LinuxLaunch* launch);
// Starts the model with the launch's settings over its folder, its reader's thread with
// the end signals blocked (the thread keeps them blocked for good, so that the loop's
// thread alone takes them). `colorDepth` as SaverModelStart.
void StartLinuxReader(SaverModel* model, const LinuxLaunch& launch, int colorDepth);
// "vellomar: <message>" on standard error: the status of bad input or a display that
// cannot be had (2).
int FailLinuxSaver(const std::string& message);
// The program's end once its surfaces are gone: `status`, or, after an end signal
// (`signal` not 0), the end by that signal, as the signal's default would have ended it.
int EndLinuxSaver(int status, int signal);
