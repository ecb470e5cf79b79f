// The screen saver command line: which mode to run and, for some, a window handle.
#pragma once

#include "platform/Platform.h"

enum HostMode {
    SaverModeUnknown = -1,    // a letter that names no mode: the program ends with -1
    SaverModeConfigure = 0,   // no arguments: configuration with no owner
    SaverModeConfigureOwned,  // "c": configuration owned by the foreground window
    SaverModeFullScreen,      // "s"
    SaverModePreview,         // "p" or "l" + handle: child of that window
    SaverModePassword         // "a" + handle: change-password request
};

struct SaverCommand {
    HostMode mode;
    // The decimal handle that follows "p", "l" or "a"; 0 when none was given or it does
    // not fit 32 bits (window handles are 32-bit values, also on 64-bit Windows).
    DWORD window;
};

// Reads the command line as the system passes it (the program name already removed).
// A null text counts as an empty one.
SaverCommand ParseSaverCommandLine(const char* text);
