// The Wayland front end as the program's entry calls it, with no Wayland header in sight.
#pragma once

#include "linux/SaverOptions.h"

// Runs the saver on the Wayland display ($WAYLAND_DISPLAY) for the parsed options
// (neither -help nor -version) to its end: its exit status as the X11 front end's (0 ended
// by the user or the compositor, 2 bad input or no display). A signal that ends it (TERM,
// INT, HUP, QUIT: EndSignals.h) takes the surfaces down first and then ends the process
// by that signal.
int RunWaylandSaver(const SaverOptions& options);
