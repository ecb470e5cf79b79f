// The rig of the Linux program's system tests: X servers of their own (Xvfb, started with
// -displayfd), the real program started and ended, real input through XTest, the screen
// read back with Xlib, and the model of what the frame must show, computed with the core
// itself over the same folder.
#pragma once

#include "platform/Platform.h"

#include <X11/Xlib.h>

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct XServer {
    pid_t pid;
    std::string name;  // ":N"
    Display* display;  // the test's own connection
};

// Runs words[0] with the words as its arguments, its standard streams on /dev/null, ended
// with the test; `closeInChild` (if not -1) is a descriptor the child does not keep.
pid_t SpawnQuietly(std::vector<std::string> words, int closeInChild = -1);

// Starts Xvfb with one screen of `screen` ("800x600x24") and the extra arguments; the
// test's connection is open on it. False when the server does not come up.
bool StartXServer(XServer* server, const char* screen, const std::vector<std::string>& extra = {});
void StopXServer(XServer* server);

// A run of the program: its process and what it wrote to stderr.
struct SaverRun {
    pid_t pid;
    std::string errors;  // path of the file that holds its stderr
};

// Ends what a test started when the test leaves its scope, also through a failed ASSERT,
// so that no server or program outlives its test.
struct XServerScope {
    XServer* server;
    ~XServerScope();
};
struct SaverScope {
    SaverRun* run;
    ~SaverScope();
};

// A folder for one test that every user may read, removed at the end of the process.
std::string MakeTestFolder(const char* what);

// Starts the program on the server with the arguments, its settings and $HOME in empty
// folders of its own (no settings file, no framework settings) unless `environment`
// names them ("HOME=...", "XDG_CONFIG_HOME=..."). A `wrapper` runs it: its words (the
// first found on $PATH) come before the program's path and arguments ({"prlimit",
// "--nofile=16", "--"}), and `program`, when given, is run instead of the one built.
SaverRun StartSaver(const XServer& server, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {},
                    const std::vector<std::string>& wrapper = {}, const std::string& program = "");
// Waits for the program's end: true and its exit status (-1 for a signal) when it ends
// within `timeoutMs`.
bool WaitForExit(SaverRun* run, int timeoutMs, int* status);
// The same with the status as waitpid gives it, to tell which signal ended it.
bool WaitForEnd(SaverRun* run, int timeoutMs, int* waitStatus);
// Ends a program that is still running (SIGTERM, then SIGKILL) and reaps it.
void EndSaver(SaverRun* run);
// Everything the program wrote to stderr so far.
std::string SaverErrors(const SaverRun& run);
// Runs the program to its end (at most 10 s): its status, stdout and stderr.
int RunSaverToEnd(const XServer* server, const std::vector<std::string>& arguments, std::string* out,
                  std::string* errors);

// Real input, through the server's XTest extension.
void PressKey(Display* display, KeySym key);
void ClickButton(Display* display, unsigned button);
void MovePointer(Display* display, int x, int y);
// True when some other client has grabbed the keyboard and the pointer.
bool InputGrabbedElsewhere(Display* display);
// True when this client can grab the keyboard and the pointer (and lets them go again).
bool InputFree(Display* display);

// Colours of a rectangle of the screen, 0xRRGGBB, row by row from the top; each channel
// as the screen holds it, scaled back to 8 bits (a 5-bit channel gives its top bits).
struct Picture {
    int width;
    int height;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[(size_t)y * width + x]; }
};
Picture ReadWindow(Display* display, Window window, const RECT& rect);
Picture ReadScreen(Display* display, const RECT& rect);

// Paints the root window with a pattern whose every row and column differs, so that a
// band shifted, flipped or taken from the wrong place shows; returns what the screen then
// shows.
Picture PaintDesktop(XServer* server);

// Polls `done` every 20 ms until it is true or `timeoutMs` passed.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);

// The frame bits the program must show for `folder` after its set-up and `steps` further
// steps of `rows` rows, for a frame of width x height: computed by the program's own walk
// and the core's stream and scroll step over the same folder.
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
// What `bits` look like on a screen whose channels have `bits` bits each (8, or 5/6/5):
// the colours, truncated as the visual truncates them.
Picture FramePicture(const std::vector<BYTE>& bits, int width, int height, const Display* display);
// True when the pictures are equal; otherwise false, and `where` says the first difference.
bool SamePicture(const Picture& a, const Picture& b, std::string* where);
// The bitmap file that the capture must be for those frame bits.
std::string CaptureFileFor(const std::vector<BYTE>& bits, int width, int height);
bool ReadWholeFile(const std::string& path, std::string* bytes);

// The frame rect the program lays out for a window of this size (the core's layout).
RECT FrameRectFor(int windowWidth, int windowHeight, int widthPercent, int heightPercent);

// The program copied where any user may run it (the build tree may be private).
std::string ProgramForAnyone();
