// The command line of the Linux program, in the framework's conventions: one pure parse
// from the arguments to a record, so that every spelling and every refusal can be tested
// without a display.
#pragma once

#include <string>
#include <vector>

enum SaverMode {
    SaverStandalone,  // a window of our own over the whole screen; input ends it
    SaverRoot,        // the framework's window ($XSCREENSAVER_WINDOW) or else the root
    SaverWindowId,    // a window named on the command line: a preview
    SaverOwnWindow,   // -window: an ordinary window of our own that the window manager
                      // manages; it takes no input, and closing it ends the program
};

// -geometry WxH+X+Y, as X11 programs take it: every part optional but at least one; a
// position's minus sign counts from the right or bottom edge.
struct SaverGeometry {
    bool given;
    int width;  // 0: the default size
    int height;
    bool placed;  // a position was given
    int x;
    int y;
    bool fromRight;
    bool fromBottom;
};

// Which display system the program draws on.
enum SaverDisplay {
    SaverX11,
    SaverWayland,
};

// An integer setting given on the command line; when `given`, it wins over the file.
struct OptionalSetting {
    bool given;
    int value;  // as typed, not yet brought into the setting's limits
};

struct SaverOptions {
    SaverMode mode;
    unsigned long windowId;  // for SaverWindowId: an X resource id, never 0
    bool help;               // -help, -h: the usage, and nothing else is done
    bool version;            // -version: the version line, and nothing else is done
    bool fps;                // -fps: the steps per second and the load in a corner
    bool settingsFile;       // false after -no-settings-file: the file is not read
    const char* display;     // null: $DISPLAY
    // -root, -window or -window-id was given: the framework's modes, which are X11's.
    bool frameworkMode;
    bool forceX11;           // -x11
    bool forceWayland;       // -wayland
    const char* output;      // -output NAME: the Wayland output the frame goes on; null: the first
    const char* folder;      // null: the settings file's Folder
    const char* capture;     // null: vellomar.bmp in the pictures folder
    OptionalSetting delay;
    OptionalSetting rows;    // -full-frame gives FullFrameRows, whatever -rows says
    OptionalSetting width;
    OptionalSetting height;
    SaverGeometry geometry;  // for SaverOwnWindow
    // -on-idle [SECONDS]: a watcher that starts the saver each time the session has been
    // idle that long (IdleWatch.h); without a number, the settings file's IdleSeconds.
    bool onIdle;
    OptionalSetting idleSeconds;
};

// Parses argv[1..argc-1]. 1: `options` holds them; -1: they are no valid command line,
// and `error` says why in one line. Every option is also taken with two dashes. Numbers
// are whole decimal numbers, a sign allowed; one beyond the int range stands at the
// nearest end of it (the settings' limits are applied later). A window id is decimal or
// 0x hexadecimal, as the framework writes it. -geometry without -root or -window-id
// means -window. The framework's other standard options (-mono, -install, -noinstall,
// -pair, -visual V, -no-fps) are taken and change nothing: the program always draws in
// 24-bit colour on the window's own visual. -x11 and -wayland together, or -wayland with
// one of the framework's modes, are refused. -on-idle takes the next argument as its
// seconds when that is a whole number (it begins with a digit); it is refused with the
// framework's modes, which the framework's own daemon starts.
int ParseSaverOptions(int argc, const char* const* argv, SaverOptions* options, std::string* error);

// The display the program draws on: the one forced by -x11 or -wayland; X11 for the
// framework's modes; else Wayland in a Wayland session (`waylandDisplay`, the value of
// $WAYLAND_DISPLAY, set and not empty), else X11.
SaverDisplay ChooseSaverDisplay(const SaverOptions& options, const char* waylandDisplay);

// An X window id as the framework writes one ("0x2a00007" or decimal): 1 and the id, or
// -1 for text that is no such id (or 0).
int ParseWindowId(const char* text, unsigned long* id);

// -geometry's value: 1 with it in `geometry`, or -1 for text that is none (sizes of at
// least 1 and at most 32767, positions within the int range).
int ParseGeometry(const char* text, SaverGeometry* geometry);

// The arguments of the saver that the watcher of -on-idle starts: argv[1..argc-1] without
// -on-idle and its seconds.
std::vector<std::string> SaverArgumentsWithoutIdle(int argc, const char* const* argv);

// The text of -help, with the settings' limits and defaults from the settings table.
std::string SaverUsage(void);
// The line of -version.
std::string SaverVersion(void);
