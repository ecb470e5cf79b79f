// X11's idle as the watcher's source (IdleWatch.h): the MIT-SCREEN-SAVER extension's idle
// time, the time since the server last saw input (XScreenSaverQueryInfo), looked at when
// the period would end and four times a second during one. Where the X11 screen saver
// framework's daemon runs on the display, it starts the saver itself (as its program), so
// this source refuses: two savers over each other help nobody.
#pragma once

#include "linux/IdleWatch.h"

extern const IdleSource kX11IdleSource;
