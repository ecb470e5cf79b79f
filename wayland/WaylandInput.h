// Every seat's input while the saver runs: the keyboard through the keymap the compositor
// gives (P, R and C by their key symbols in any layout, any other key ends the saver;
// repeated keys are the client's to make, and none are made), the pointer's motion past
// the core's slack and any button end it.
#pragma once

#include "wayland/WaylandSaver.h"

// Follows the seat's capabilities: takes its keyboard and pointer when they come and lets
// them go when they leave.
void WatchSeat(WaylandSeat* seat);
// Lets the seat's keyboard, pointer and the seat itself go, and frees the record.
void ReleaseSeat(WaylandSeat* seat);
// The keymaps' context, once every seat is gone.
void ReleaseKeymaps(void);
