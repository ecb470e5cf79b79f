// The loop that both Linux displays run and its rules: time, input and the end signals
// turned into the saver's steps, holds, captures and its end, and the folder's state told.
// Standalone it behaves as the Windows saver full screen: P holds the picture for 30 s, R
// resumes, C during a hold writes the capture, and any other key, a button or a pointer
// move of more than a few pixels ends it with status 0; a signal that ends the program
// (EndSignals.h) takes the display down first and then ends it by that signal. The loop
// never touches the folder: the reader's thread alone does, and the loop only asks the
// model how it goes.
// What only a display can do (read its connection, draw, sleep on it) it gives the loop as
// a small table; the display's own record extends this one (its first part), so that the
// table's functions and the display's drawing reach both.
//
//   display                              call                          then
//   before it opens its connection       LinuxSaverHostLaunch          ends with the status it gives, if any
//   once it knows its colour depth       LinuxSaverHostStartReader     -
//   its surfaces up                      LinuxSaverHostRun             returns the program's exit status
//   a key pressed (standalone)           LinuxSaverHostKey             -
//   the pointer moved, a button pressed  LinuxSaverHostPointerAt, LinuxSaverHostEnd
//   a wait (in the table's `wait`)       LinuxSaverHostPoll            -
//   a new size                           LinuxSaverHostLayOut          draws the whole picture
//   steps due (in the table's `drawSteps`) LinuxSaverHostTakeSteps     draws the rows it gives
//
// The host keeps nothing outside its record: a program may run it more than once, one
// record at a time.
#pragma once

#include "core/SaverDeadlines.h"
#include "core/SaverModel.h"
#include "linux/FolderWalk.h"
#include "linux/FpsMeter.h"
#include "linux/SaverLaunch.h"
#include "linux/SaverOptions.h"

#include <stdint.h>

#include <string>

struct LinuxSaverHost;

// What only the display does, asked by the loop in this order at every wake-up: update,
// (drawAll when the folder's state changed), drawSteps while steps are due and no message
// shows, wait.
struct LinuxDisplayTable {
    // Handles what the display has sent so far (input, exposes, new sizes) and draws what
    // that asks for, without waiting.
    void (*update)(LinuxSaverHost* host);
    // Draws the whole picture again: its message came, changed or went.
    void (*drawAll)(LinuxSaverHost* host);
    // Steps are due: takes them (LinuxSaverHostTakeSteps) and shows what they moved, or
    // leaves them due until the display can show them (a surface whose last picture the
    // compositor has not taken yet).
    void (*drawSteps)(LinuxSaverHost* host);
    // Whether the display shows a message instead of the picture: a capture is refused
    // while it does (the frame bits are then not what the user sees).
    bool (*showsMessage)(LinuxSaverHost* host);
    // Sends what was drawn and sleeps until the display has something to say, an end
    // signal comes (LinuxSaverHostPoll) or `timeoutMs` passes (-1: no limit).
    void (*wait)(LinuxSaverHost* host, int timeoutMs);
    // Takes the display down once the loop has ended: the connection closed, the model
    // freed.
    void (*end)(LinuxSaverHost* host);
};

struct LinuxSaverHost {
    SaverModel model;
    SaverOptions options;
    std::string capturePath;
    // The model's source (LinuxLaunch): on the heap and never freed, read on the reader's
    // thread for as long as it runs.
    FolderSource* folder;
    // Why the folder cannot be read, or what of it the reader cannot get, while that
    // lasts: shown instead of the picture. Empty once it can be read (also while it holds
    // no file to show).
    std::string folderProblem;
    bool showFps;  // -fps: the meter's lines in the lower left corner
    FpsMeter fps;

    SaverDeadlines deadlines;  // the model's timers, on the loop's clock
    // The steps the timers made due that the display has not taken yet: a display that
    // can show a picture only when its compositor asks for one takes all of them then.
    int stepsDue;

    // Standalone: where the pointer stood when the saver started.
    bool pointerKnown;
    int pointerX;
    int pointerY;

    int exitStatus;  // -1 while the saver runs
    int endSignal;   // the signal that ended it (EndSignals.h), or 0
    const LinuxDisplayTable* display;  // while the loop runs
};

// The letter a key's symbol (an X or xkb keysym: both number the Latin letters alike)
// gives the model: the upper-case letter of either case, '\0' for any other key.
char KeySymLetter(uint32_t symbol);

// Clears the record, keeps the options and goes through LaunchLinuxSaver: 0 when the
// display may be opened, else the exit status.
int LinuxSaverHostLaunch(LinuxSaverHost* host, const SaverOptions& options, bool lookAtFolder,
                         LinuxLaunch* launch);
// Starts the model's reader over the launch's folder (StartLinuxReader) and, with -fps,
// the meter; the folder's state is looked at once, without drawing.
void LinuxSaverHostStartReader(LinuxSaverHost* host, const LinuxLaunch& launch, int colorDepth);
// The loop, until the saver ends, then the table's `end`: the program's exit status
// (EndLinuxSaver), after the end by a signal it returns nothing.
int LinuxSaverHostRun(LinuxSaverHost* host, const LinuxDisplayTable& table);

// The model's timer `start` started now in place of the running one; a hold drops the
// steps that were due.
void LinuxSaverHostStartTimer(LinuxSaverHost* host, SaverTimerStart start);
// A key pressed, by its symbol: P holds (again), R resumes, C during a hold writes the
// capture, any other key ends the saver with status 0.
void LinuxSaverHostKey(LinuxSaverHost* host, uint32_t symbol);
// The pointer at (x, y) on the screen: the first place is kept, a move past the slack from
// it ends the saver.
void LinuxSaverHostPointerAt(LinuxSaverHost* host, int x, int y);
// The user's end (a button, a close): status 0.
void LinuxSaverHostEnd(LinuxSaverHost* host);
// Lays the frame out in `area` (the display's pixels it may cover: SaverModelSetUp) and
// takes the set-up's step: the rows it moved, as SaverModelStep.
int LinuxSaverHostLayOut(LinuxSaverHost* host, const RECT& area);
// Takes the steps due, as many as the timers made due since the display last took them
// but no more than move the frame once (`frameRows`): at a whole frame's rows a step,
// every frame of bytes is shown. The rows they moved (0 when the reader had no strip
// ready, or without frame bits); none stay due afterwards.
int LinuxSaverHostTakeSteps(LinuxSaverHost* host, int frameRows);
// Waits up to `timeoutMs` (-1: no limit) for `fd` to have `events` or an end signal to
// come, which it takes: the revents of `fd` (0 when it has none).
short LinuxSaverHostPoll(LinuxSaverHost* host, int fd, short events, int timeoutMs);
