// One surface an output, over all of it, its buffers at the output's device pixels (a
// viewport maps them onto the surface at any scale): a layer-shell overlay where the compositor has
// the wlroots layer shell (above panels and notifications, taking the keyboard), else an
// xdg-shell toplevel made full screen on the output; and what it shows: the output's
// frozen desktop, and on the frame's output the frame from the model (or a message).
#pragma once

#include "wayland/WaylandSaver.h"

// Makes the output's surface; it shows once the compositor has configured it and the
// first picture is committed (DrawSurface).
void CreateSurface(WaylandOutput* output);
void DestroySurface(WaylandOutput* output);
// Lays the frame out on the frame output as its surface is configured (the model's
// lay-out over the output's part of the surface, in device pixels) and takes the one step
// a lay-out has.
void LayOutFrame(void);
// The output whose surface shows the frame: the frame's output, or the one whose surface
// spans it; null when there is none.
WaylandOutput* FrameSurface(void);
// Where `output` lies in the buffers of `surface`'s surface, in device pixels: all of them
// for its own, its place in the layout for one that spans it.
RECT OutputArea(const WaylandOutput& surface, const WaylandOutput& output);
// True when the output's surface may be drawn now: configured, the compositor has asked
// for the next frame (or none was committed yet), and a buffer is free or can be made.
bool SurfaceReady(const WaylandOutput& output);
// Draws what changed since the buffer drawn into was last shown (everything after
// `redraw`, a new size or a new lay-out; on the frame's output the frame's new rows, the
// kept ones moved up), damages that and commits with a frame callback: 1, or 0 when no
// buffer could be had.
int DrawSurface(WaylandOutput* output);
// The message the frame's output shows instead of the picture, or "".
std::string SurfaceMessage(void);
