// The rig of the Wayland front end's system tests: a headless compositor of each test's
// own (sway with the pixman renderer, or weston for the bare path), the real program
// started and ended in it, keys through wtype, pointer motion and buttons through a
// virtual pointer, outputs read back with grim, and the model of what the frame must show,
// computed with the core itself over the same folder.
#pragma once

#include "platform/Platform.h"

#include <stdint.h>
#include <sys/types.h>
#include <time.h>

#include <string>
#include <vector>

// Colours of an output, 0xRRGGBB, row by row from the top.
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

struct OutputSpec {
    int width;
    int height;
    int x;
    int y;
    double scale;  // sway takes fractions; it tells clients the next whole number
};

struct Compositor {
    pid_t pid = 0;
    std::string runtime;  // its XDG_RUNTIME_DIR
    std::string socket;   // its WAYLAND_DISPLAY
    std::string ipc;      // sway's SWAYSOCK
    std::string config;
    std::string folder;   // where the backgrounds are
    bool weston = false;
    ~Compositor();
};

// Headless sway with the outputs HEADLESS-1.. at those sizes, places and scales, each with
// a background picture whose rows and columns all differ; the first `present` are there
// once it runs, the others come with AddSwayOutput. False when it cannot start.
bool StartSway(Compositor* compositor, const std::vector<OutputSpec>& outputs, size_t present);
// Adds the next output configured in StartSway.
bool AddSwayOutput(Compositor* compositor);
// The name sway gives output `index` (from 0): HEADLESS-1, ...
std::string OutputName(size_t index);
// Headless weston with one output of width x height: no layer shell, no screen copy, no
// seat.
bool StartWeston(Compositor* compositor, int width, int height);
// Headless cage with `outputs` outputs of 1280x720 running `program` (its one client),
// which ends with it.
bool StartCage(Compositor* compositor, int outputs, const std::vector<std::string>& program);
void StopCompositor(Compositor* compositor);
// True when this machine can run the compositor (its program is installed, and it
// starts): the tests skip otherwise.
bool CanRunSway();
bool CanRunWeston();
bool CanRunCage();

// The output's picture as the compositor composes it (grim, exact at any scale).
bool GrabOutput(const Compositor& compositor, const std::string& output, Picture* picture);
// Weston's whole screen as weston-screenshooter takes it (weston started with --debug,
// as StartWeston starts it); its colours are exact once the shell's fade-in is over.
bool ScreenshotWeston(const Compositor& compositor, Picture* picture);
// Weston's scene graph as weston-debug prints it: its outputs, layers and views.
std::string SceneGraph(const Compositor& compositor);
// Weston's protocol log (weston-debug proto), every request and event of every client,
// from StartProtocolLog until StopProtocolLog gives it.
struct ProtocolLog {
    pid_t pid = 0;
    std::string path;
};
bool StartProtocolLog(const Compositor& compositor, ProtocolLog* log);
std::string StopProtocolLog(ProtocolLog* log);
// Waits until the output shows the same picture twice 100 ms apart (at most `timeoutMs`).
bool GrabSettled(const Compositor& compositor, const std::string& output, Picture* picture, int timeoutMs = 3000);

// Input: `text` typed with wtype (each character a key press and release), a named key
// (wtype -k), and pointer motion or a button through a virtual pointer.
bool TypeKeys(const Compositor& compositor, const std::string& text);
bool PressNamedKey(const Compositor& compositor, const std::string& key);
// Moves the pointer to (x, y) of the compositor's space of width x height, then by (dx, dy)
// more in steps of a pixel; 0 after the moves: no button.
bool MovePointer(const Compositor& compositor, int x, int y, int width, int height, int dx, int dy);
bool ClickButton(const Compositor& compositor);

struct SaverRun {
    pid_t pid = 0;
    std::string errors;  // the file of its stderr
    ~SaverRun();
};
// Starts the program in the compositor with the arguments; no X display, settings and
// $HOME in empty folders of its own; `environment` adds or replaces variables.
bool StartSaver(const Compositor& compositor, const std::vector<std::string>& arguments, SaverRun* run,
                const std::vector<std::string>& environment = {});
// Starts any program in the compositor as StartSaver starts the saver.
bool StartProgram(const Compositor& compositor, const std::vector<std::string>& words, SaverRun* run,
                  const std::vector<std::string>& environment = {});
// Waits for the end: true with the exit status (128 + n for signal n) within `timeoutMs`.
bool WaitForExit(SaverRun* run, int timeoutMs, int* status);
void EndSaver(SaverRun* run);
std::string SaverErrors(const SaverRun& run);
// Runs a command to its end (at most 10 s) with the compositor's environment: its status.
int RunInCompositor(const Compositor& compositor, const std::vector<std::string>& words);

// A folder of the test's own, removed at the end of the process.
std::string MakeTestFolder(const char* what);
// Text, a run of distinct bytes and a nested file: a walk of two levels.
std::string MakeFixtureFolder();
bool Exists(const std::string& path);
void Touch(const std::string& path);
bool ReadWholeFile(const std::string& path, std::string* bytes);
// Polls `done` every 20 ms until it is true or `timeoutMs` passed.
template <typename Done>
bool WaitUntil(Done done, int timeoutMs);
long long NowMs();

// The frame bits after the set-up's step and `steps` more for a frame of width x height,
// by the program's walk and the core's stream and scroll step.
struct FrameModel {
    int width;
    int height;
    int rows;
    std::vector<BYTE> bits;
    void* stream;
    void* source;
};
bool FrameModelStart(FrameModel* model, const std::string& folder, int width, int height, int rows);
void FrameModelStep(FrameModel* model);
void FrameModelEnd(FrameModel* model);
Picture FramePicture(const std::vector<BYTE>& bits, int width, int height);
// The number of steps after which the model equals `shown`, or -1 up to `limit`; `bits`
// are the model's bits then.
int MatchingSteps(const Picture& shown, const std::string& folder, int width, int height, int rows, int limit,
                  std::vector<BYTE>* bits);
// The bitmap file the capture must be for those frame bits.
std::string CaptureFileFor(const std::vector<BYTE>& bits, int width, int height);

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
