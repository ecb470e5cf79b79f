// GNOME's idle as the watcher's source (IdleWatch.h): mutter's idle monitor on the session
// bus (org.gnome.Mutter.IdleMonitor, which counts the input mutter itself sees on X11 and
// on Wayland alike), and the session manager's inhibitors (org.gnome.SessionManager's
// IsInhibited with the idle flag: a video or a presentation that asks the session not
// to go idle), where the session manager runs. mutter offers no Wayland idle protocol, so
// this is GNOME's only way.
#pragma once

#include "linux/IdleWatch.h"

extern const IdleSource kGnomeIdleSource;
