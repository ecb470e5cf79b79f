// The X11 front end as the program's entry calls it, with no X11 header in sight.
#pragma once

#include "linux/SaverOptions.h"

// Runs the saver on the X display for the parsed options (neither -help nor -version) to
// its end: its exit status (0 ended by the user or the window's end, 2 bad input or no
// display).
int RunX11Saver(const SaverOptions& options);
