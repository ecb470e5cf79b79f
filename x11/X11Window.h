// The window of each mode, in the framework's conventions. Standalone: a window of our
// own over the whole screen, override-redirect (no window manager decorates, moves or
// stacks it), with the keyboard and pointer grabbed, and the screen as it was copied
// before it appeared. -window: an ordinary managed window of our own, 1280x720 or as
// -geometry says, which takes no input (as the framework's programs in a window) and ends
// the program when the user closes it. -root and -window-id: a window that someone else
// made and keeps, whose input is theirs. In all three the desktop comes from the
// framework's helper when the user allows it.
#pragma once

#include "linux/SaverOptions.h"

#include <string>

// Fills X11Saver's window fields (display already open) for the mode: 1, or -1 with
// `error` set when the window named (by -window-id or $XSCREENSAVER_WINDOW) is no window.
int OpenSaverWindow(const SaverOptions& options, std::string* error);
// Framework modes: (re)starts the desktop grab for the window's current size, where the
// user allows it.
void StartFrameworkDesktop(void);
// Puts everything of the window's away (the window itself only when it is ours).
void CloseSaverWindow(void);
