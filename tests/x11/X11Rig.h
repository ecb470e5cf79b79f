// The rig of the X11 program's system tests: X servers of their own (Xvfb, started with
// -displayfd), the real program started on one, real input through XTest and the screen
// read back with Xlib. The runs, the files and the frame's model are the Linux program's
// rig (tests/linux/LinuxProgramRig.h).
#pragma once

#include "tests/linux/LinuxProgramRig.h"

#include <X11/Xlib.h>

#include <sys/types.h>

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

// Ends the server when the test leaves its scope, also through a failed ASSERT, so that
// no server outlives its test.
struct XServerScope {
    XServer* server;
    ~XServerScope();
};

// Starts the program on the server with the arguments, its settings and $HOME in empty
// folders of its own (no settings file, no framework settings) unless `environment`
// names them ("HOME=...", "XDG_CONFIG_HOME=..."). A `wrapper` runs it: its words (the
// first found on $PATH) come before the program's path and arguments ({"prlimit",
// "--nofile=16", "--"}), and `program`, when given, is run instead of the one built.
SaverRun StartSaver(const XServer& server, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {},
                    const std::vector<std::string>& wrapper = {}, const std::string& program = "");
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

// A rectangle of the window or the screen; each channel as the screen holds it, scaled
// back to 8 bits (a 5-bit channel gives its top bits).
Picture ReadWindow(Display* display, Window window, const RECT& rect);
Picture ReadScreen(Display* display, const RECT& rect);

// Paints the root window with a pattern whose every row and column differs, so that a
// band shifted, flipped or taken from the wrong place shows; returns what the screen then
// shows.
Picture PaintDesktop(XServer* server);

// What `bits` look like on a screen whose channels have `bits` bits each (8, or 5/6/5):
// the colours, truncated as the visual truncates them.
Picture FramePicture(const std::vector<BYTE>& bits, int width, int height, const Display* display);

// The frame rect the program lays out for a window of this size (the core's layout).
RECT FrameRectFor(int windowWidth, int windowHeight, int widthPercent, int heightPercent);

// The program copied where any user may run it (the build tree may be private).
std::string ProgramForAnyone();
