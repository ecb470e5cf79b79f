// Each output's picture before our surfaces cover it, through the wlroots screen copy.
#pragma once

#include "wayland/WaylandSaver.h"

// Asks for the output's picture (nothing when the compositor offers no screen copy: the
// output is then `copied` at once with no picture). The answer comes with the events;
// `copied` is set when it has, with `desktop` filled or left empty (refused, a format
// not of 32-bit XRGB or ARGB words, or no memory).
void StartDesktopCopy(WaylandOutput* output);
// Gives up a copy still under way (the output went away, or the program ends).
void StopDesktopCopy(WaylandOutput* output);

// The bands' colour where the compositor gave no picture of the desktop.
inline constexpr uint32_t kPlainDark = 0x202020;
