// The seat's input while the saver runs: the keyboard through the keymap the compositor
// gives (P, R and C by their key symbols in any layout, any other key ends the saver;
// repeated keys are the client's to make, and none are made), the pointer's motion past
// the core's slack and any button end it.
#pragma once

#include "wayland/WaylandSaver.h"

// Follows the seat's capabilities: takes its keyboard and pointer when they come and lets
// them go when they leave.
void WatchSeat(wl_seat* seat);
void ReleaseSeat(void);
