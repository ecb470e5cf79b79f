// The Wayland idle protocols as the watcher's sources (IdleWatch.h): ext_idle_notifier_v1
// (KDE Plasma 5.27, newer wlroots compositors) and KDE's older org_kde_kwin_idle (sway
// 1.7, cage, KDE). Each is offered on $WAYLAND_DISPLAY with a seat, whose input the
// compositor counts; a surface that inhibits idle (zwp_idle_inhibitor_v1, a video) keeps
// the compositor from saying idle, so neither needs an inhibitor check of its own.
#pragma once

#include "linux/IdleWatch.h"

extern const IdleSource kExtIdleSource;
extern const IdleSource kKdeIdleSource;
