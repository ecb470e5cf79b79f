// The rig of the Wayland front end's system tests: a headless compositor of each test's
// own (sway with the pixman renderer, or weston for the bare path), the real program
// started and ended in it, keys through wtype, pointer motion and buttons through a
// virtual pointer, outputs read back with grim. The runs, the files and the frame's model
// are the Linux program's rig (tests/linux/LinuxProgramRig.h).
#pragma once

#include "tests/linux/LinuxProgramRig.h"

#include <sys/types.h>

#include <string>
#include <vector>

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

// Starts the program in the compositor with the arguments; no X display, settings and
// $HOME in empty folders of its own; `environment` adds or replaces variables.
bool StartSaver(const Compositor& compositor, const std::vector<std::string>& arguments, SaverRun* run,
                const std::vector<std::string>& environment = {});
// Starts any program in the compositor as StartSaver starts the saver.
bool StartProgram(const Compositor& compositor, const std::vector<std::string>& words, SaverRun* run,
                  const std::vector<std::string>& environment = {});
// Runs a command to its end (at most 10 s) with the compositor's environment: its status.
int RunInCompositor(const Compositor& compositor, const std::vector<std::string>& words);

