// The running saver as every front end shares it: its settings, its stream, its frame bits
// and where they go, and the rules of stepping, holding, resuming and capturing. A front
// end turns its events (window messages, X events) into calls here, carries out the timer
// starts these ask for, and draws what the model holds; nothing here knows a window system.
//
//   event                      model call                 front end then
//   first set-up               SaverModelStart            -
//   a size / set-up            SaverModelSetUp            captures its bands, paints all
//   a step tick                SaverModelStep             moves the kept rows up, draws the new ones
//   P, R, C, any key           SaverKeyPressed            starts the timer asked for, captures, or ends
//   a timer passes             SaverTimerPassed           starts the timer asked for, steps
//   (de)activation             SaverActivationStart       starts the timer asked for, if any
//   a step was owed            SaverCatchUpRuns           runs the catch-up timer (SaverSchedule.h)
//   now and then               SaverModelDriveFails       tells the user the files cannot be read
//   the end                    SaverModelFree             -
//
// The drive is read on the reader's thread (StreamReader.h); everything here runs on the
// front end's one thread and shares with the reader only what StreamReader guards.
#pragma once

#include "core/FileSource.h"
#include "core/FrameStore.h"
#include "core/StreamReader.h"
#include "core/SaverSettings.h"
#include "platform/Platform.h"

// How long P holds the picture.
inline constexpr int kSaverHoldMs = 30000;
// How long a full-screen saver that lost activation holds before it steps again.
inline constexpr int kSaverInactiveHoldMs = 5000;
// The reader's ring before the frame is laid out, and at least afterwards: its bytes are
// read ahead of the steps.
inline constexpr int kSaverReadAheadBytes = 256 * 1024;
// How soon a step that found its strip not ready is tried again, rather than a whole
// delay later: a slow disk, or a reader that has just started, delays the picture only
// as long as the bytes take.
inline constexpr int kSaverCatchUpMs = 10;
// Bits per pixel of the deepest display that cannot show the frame's colours: a front end
// shows the colour-depth message there instead, and the files are never read. A front end
// whose display is deeper but whose pixels it cannot make from the frame bits starts the
// model with this depth.
inline constexpr int kSaverMessageDepth = 8;
// From this delay on, activation changes leave a running timer alone: a 5-second hold
// would not be noticed against steps this far apart.
inline constexpr int kSaverLongDelayMs = 5000;

// The saver's timers; the values are the Windows saver's timer ids.
enum SaverTimer {
    SaverNoTimer = 0,
    SaverStepTimer = 1,
    SaverHoldTimer = 2,
    SaverCatchUpTimer = 3,  // runs beside the step timer while a step is owed
};

// A timer to start: which and its period.
struct SaverTimerStart {
    SaverTimer timer;
    int periodMs;
};

// What a key asks of the saver. A key that is no command is the host's: it ends the saver.
enum SaverCommand {
    SaverNotACommand,
    SaverHold,     // P, also during a hold: the hold starts again
    SaverResume,   // R during a hold
    SaverCapture,  // C during a hold: the frame bits to the capture file
};

struct SaverModel {
    SaverSettings settings;
    // Where the files come from, set by the front end before the start: the Drive
    // setting's drive (DriveFiles) on Windows, the folder on Linux. Without one no file
    // is read.
    const FileSource* source;
    int started;     // 1 once SaverModelStart has run
    int colorDepth;  // bits per pixel of the display, measured at the start
    StreamReader* reader;  // the drive's stream, read on a thread of its own
    FrameStore frame;
    RECT frameRect;    // client coordinates
    SaverTimer timer;  // the timer the front end started last (SaverNoTimer when that failed)
    int owedStep;      // 1 when the last step found its strip not ready: try again soon
    int wholeFrames;   // 1 when every step replaces the whole frame (the last lay-out's)
    int lentBytes;     // a whole frame's block lent to the reader, of this size; 0 none
    // When every step is a whole frame, the next frame's block while the model keeps it to
    // fill on this thread from what the system holds in memory; null when none or lent.
    BYTE* nextFrame;
};

// The first set-up of a process: keeps the settings and the depth, and starts the reader
// of the drive (none on a display of 8 bits or less, which cannot show raw bytes as
// colours, so the drive is never read). It returns at once: the drive is opened on the
// reader's thread, and a drive that is missing or empty is tried again at a slow pace.
void SaverModelStart(SaverModel* model, const SaverSettings& settings, int colorDepth);
// True when the last try to walk the drive (or the source) could not start or failed: it
// cannot be read now. The reader tries it again at its slow pace by itself, and its bytes
// come up once it can be read.
bool SaverModelDriveFails(const SaverModel* model);
// Why the files cannot all be read now, as the system's code (FileSource): the drive or
// folder cannot be walked, or the walk has to leave part of it out; FileSourceNoMemory
// when the reader itself could not be had; 0 when nothing is wrong or the display shows
// no picture. The front end only asks: the reader's thread alone touches the files.
int SaverModelReadProblem(const SaverModel* model);
// True when the display can show the picture; otherwise the front end shows the
// colour-depth message instead.
bool SaverModelShowsFrame(const SaverModel* model);
// Lays the frame out in `area` (client coordinates: the primary monitor's part of a full
// screen window, or the whole client area of a child) by the Width and Height settings,
// and gives it fresh white frame bits (none when they cannot be had). Takes no step. The
// reader is asked to keep two strips ready, at least kSaverReadAheadBytes; when every step
// replaces the whole frame, a second frame block takes the next frame's bytes and then the
// place of the shown one with no copy. The step fills it itself from the open file while
// the system holds the bytes in memory (so they are still in this processor's caches
// when they are shown); otherwise the block is lent to the reader, which reads ahead.
void SaverModelLayOut(SaverModel* model, const RECT& area);
// A new size or set-up: the lay-out in `area`, then one step at once, so that the first
// strip shows without a whole delay's wait (a step whose strip is not ready yet is owed,
// as any). The rows that step moved, as SaverModelStep.
int SaverModelSetUp(SaverModel* model, const RECT& area);
// One step of the frame bits: the rows the picture moved for the screen (then the front
// end moves its kept rows up by that many and draws the new bottom rows), or 0 when
// nothing is to change on the screen (no reader, no bits, or the reader has not got the
// strip ready yet: the picture waits, owedStep is set, and a later step takes the same
// bytes; the front end tries again kSaverCatchUpMs later unless it holds). It never
// waits for the disk.
int SaverModelStep(SaverModel* model);
// What key `key` (an upper-case letter, or any other character) asks for now.
SaverCommand SaverKeyCommand(const SaverModel* model, char key);
// The timers that a hold and stepping run on.
SaverTimerStart SaverHoldStart(void);
SaverTimerStart SaverStepStart(const SaverModel* model);
// What a change of activation of the full-screen window starts: 1 with `start` filled,
// or 0 when the running timer is to be left alone.
int SaverActivationStart(const SaverModel* model, bool active, SaverTimerStart* start);
// Writes frame bits of width x height (null when there are none) to a capture file the
// front end's way, with `context` as it was given: 1 when written, 0 when not.
typedef int (*SaverCaptureWriter)(void* context, const BYTE* bits, int width, int height);
// Unrolls the frame bits (no step runs during a hold, so they are what the screen shows)
// and has `write` write them: its result.
int SaverModelCapture(SaverModel* model, SaverCaptureWriter write, void* context);
// Frees the frame bits and stops the reader, without waiting for a read that stalls.
void SaverModelFree(SaverModel* model);
