// What the Linux program's system tests need whatever the display: its runs started,
// waited for and ended, the tests' folders and files, the pictures compared, and the
// model of what the frame must show, computed with the core itself over the same folder.
// Each display's rig (tests/x11/X11Rig.h, tests/wayland/WaylandRig.h) adds its server,
// its input and its screen reads.
#pragma once

#include "platform/Platform.h"

#include <signal.h>
#include <stdint.h>
#include <sys/types.h>
#include <time.h>

#include <functional>
#include <string>
#include <vector>

// Colours of a rectangle of a screen or output, 0xRRGGBB, row by row from the top.
struct Picture {
    int width;
    int height;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};
// The part of `picture` in `rect`.
Picture PartOf(const Picture& picture, const RECT& rect);
// True when the pictures are equal; otherwise false, and `where` says the first difference.
bool SamePicture(const Picture& a, const Picture& b, std::string* where);
// True when `a` and `b` agree everywhere outside `rect`.
bool SameOutside(const Picture& a, const Picture& b, const RECT& rect, std::string* where);

long long NowMs();
// Polls `done` every 20 ms until it is true or `timeoutMs` passed.
template <typename Done>
bool WaitUntil(Done done, int timeoutMs) {
    long long end = NowMs() + timeoutMs;
    for (;;) {
        if (done()) return true;
        if (NowMs() >= end) return false;
        struct timespec pause = {0, 20000000};
        nanosleep(&pause, nullptr);
    }
}

// A folder of the test's own that every user may read (the framework test runs the
// program as another user), removed at the end of the process.
std::string MakeTestFolder(const char* what);
// Text, a run of distinct bytes and a nested file: a walk of two levels.
std::string MakeFixtureFolder();
// One file of 30000 bytes in a folder of its own: the frame of a small screen soon full.
std::string MakeSmallFolder();
bool Exists(const std::string& path);  // a link that leads nowhere too
void Touch(const std::string& path);
bool ReadWholeFile(const std::string& path, std::string* bytes);

// How a child of the test starts: `environment` set ("NAME=value", later ones win),
// `unset` removed, standard input on /dev/null, standard output and error into the
// files named (/dev/null where empty), in `cwd` where given; `closeInChild` (if not -1)
// is a descriptor it does not keep. It is sent `deathSignal` when the test's process
// ends, however that ends.
struct ChildStart {
    std::vector<std::string> environment;
    std::vector<std::string> unset;
    std::string out;
    std::string errors;
    std::string cwd;
    int closeInChild = -1;
    int deathSignal = SIGKILL;
};
// Runs words[0] (looked up on $PATH) with the words as its arguments: its process.
pid_t SpawnChild(const std::vector<std::string>& words, const ChildStart& start);
// Waits for a child's end: its exit status (128 + n for signal n), or -1 after
// `timeoutMs`, when it has been killed.
int WaitStatus(pid_t pid, int timeoutMs);

// A run of the program: its process and the file of what it wrote to stderr. A run that
// is still going when its record goes is ended (EndSaver).
struct SaverRun {
    pid_t pid = 0;
    std::string errors;
    SaverRun() = default;
    SaverRun(pid_t pid, std::string errors) : pid(pid), errors(std::move(errors)) {}
    SaverRun(SaverRun&& other) noexcept : pid(other.pid), errors(std::move(other.errors)) { other.pid = 0; }
    SaverRun& operator=(SaverRun&& other) noexcept;
    SaverRun(const SaverRun&) = delete;
    SaverRun& operator=(const SaverRun&) = delete;
    ~SaverRun();
};
// Ends a run when the test leaves its scope, also through a failed ASSERT.
struct SaverScope {
    SaverRun* run;
    ~SaverScope();
};
// Starts `words` as the program is started in the tests: `start`'s environment, then its
// settings and $HOME in empty folders of their own unless `start` names them ("HOME=...",
// "XDG_CONFIG_HOME=..."); its stderr into a file of its own. False when it cannot fork.
bool StartRun(const std::vector<std::string>& words, ChildStart start, SaverRun* run);
// Waits for the program's end: true and its exit status (128 + n for signal n) when it
// ends within `timeoutMs`.
bool WaitForExit(SaverRun* run, int timeoutMs, int* status);
// The same with the status as waitpid gives it.
bool WaitForEnd(SaverRun* run, int timeoutMs, int* waitStatus);
// Ends a program that is still running (SIGTERM, then SIGKILL after 3 s) and reaps it.
void EndSaver(SaverRun* run);
// Everything the program wrote to stderr so far.
std::string SaverErrors(const SaverRun& run);

// The frame bits the program must show for `folder` after its set-up's step and each
// FrameModelStep (`steps` counts them), `rows` rows a step, for a frame of width x height:
// computed by the program's own walk and the core's stream and scroll step over the same
// folder.
struct FrameModel {
    int width;
    int height;
    int rows;
    int steps;
    std::vector<BYTE> bits;
    void* stream;
    void* source;  // the walk's FolderSource
};
bool FrameModelStart(FrameModel* model, const std::string& folder, int width, int height, int rows);
void FrameModelStep(FrameModel* model);
void FrameModelEnd(FrameModel* model);
// The colours of the frame bits at 8 bits a channel.
Picture FramePicture(const std::vector<BYTE>& bits, int width, int height);
// How a display shows frame bits of width x height.
typedef std::function<Picture(const std::vector<BYTE>& bits, int width, int height)> FrameShown;
// The number of steps after which the model, as the display shows it, equals `shown`, or
// -1 up to `limit`; `bits` are the model's bits then.
int MatchingSteps(const Picture& shown, const std::string& folder, int width, int height, int rows, int limit,
                  std::vector<BYTE>* bits, const FrameShown& picture = FramePicture);
// The bitmap file that the capture must be for those frame bits.
std::string CaptureFileFor(const std::vector<BYTE>& bits, int width, int height);

// A FUSE folder that stops answering when told (tests/support/stall_folder.py), mounted
// for the test's scope: `control` holds the flag files that steer it.
struct StallFolder {
    std::string mount;
    std::string control;
    pid_t pid = -1;
    ~StallFolder();
};
// Mounts the folder with the flags set; its requests wait at most `seconds`. False when
// it did not come up.
bool MountStallFolder(StallFolder* folder, const std::vector<std::string>& flags = {}, int seconds = 3);
// True once the process's main thread has ended (or the whole process has): the kernel
// keeps a thread in a FUSE read the folder has taken until the folder answers.
bool MainThreadEnded(pid_t pid);
