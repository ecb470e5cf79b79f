// The one record of the running Wayland saver: the core's saver model, the compositor's
// globals, one record per output (its frozen desktop, its surface and its buffers), the
// seat's input, and the loop's times.
#pragma once

#include "linux/PixelFormat.h"
#include "linux/SaverHost.h"
#include "wayland/WaylandBuffer.h"
#include "linux/TextFont.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <stdint.h>

#include <string>
#include <vector>

struct xdg_wm_base;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;
struct zwlr_screencopy_manager_v1;
struct zwlr_screencopy_frame_v1;

// Up to three buffers a surface: one the compositor shows, one it may still read, one to
// draw into.
enum {
    WaylandBuffersPerSurface = 3,
};

struct WaylandOutput {
    uint32_t global;  // the registry's name of the wl_output
    wl_output* output;
    std::string name;  // "HEADLESS-1"; empty until the compositor says (wl_output 4)
    int x;             // where it lies in the compositor's space (logical pixels)
    int y;
    int modeWidth;     // its current mode, in device pixels
    int modeHeight;
    int scale;         // device pixels per logical pixel
    bool announced;    // its first `done` came

    // The output's picture before our surface, modeWidth x modeHeight XRGB8888 words
    // from the top; empty when none could be had (the bands are then plain dark).
    std::vector<uint32_t> desktop;
    int desktopWidth;
    int desktopHeight;
    zwlr_screencopy_frame_v1* copy;  // while the picture is being taken
    WaylandBuffer copyBuffer;
    bool copyYInverted;
    bool copied;  // the picture was taken, or it is known that it cannot be

    wl_surface* surface;
    zwlr_layer_surface_v1* layer;  // with the layer shell, else the xdg pair below
    xdg_surface* xdgSurface;
    xdg_toplevel* toplevel;
    bool configured;   // the first configure came and was acknowledged
    int width;         // the surface's size in logical pixels, from its configure
    int height;
    int pendingWidth;  // an xdg toplevel's size, until its xdg surface's configure
    int pendingHeight;
    int bufferScale;   // the scale its buffers are drawn at
    WaylandBuffer buffers[WaylandBuffersPerSurface];
    wl_callback* frameDone;  // the frame callback of the last commit, until it comes
    bool redraw;             // everything is to be drawn again at the next chance
};

// The host's record first (the model, the options, the folder, the timers, the pointer's
// start and the end), then the compositor's side.
struct WaylandSaverRecord : LinuxSaverHost {
    PixelFormat format;  // XRGB8888
    TextFont font;

    wl_display* display;
    wl_registry* registry;
    wl_compositor* compositor;
    wl_shm* shm;
    xdg_wm_base* wmBase;
    zwlr_layer_shell_v1* layerShell;
    zwlr_screencopy_manager_v1* screencopy;
    wl_seat* seat;
    wl_keyboard* keyboard;
    wl_pointer* pointer;
    xkb_context* xkb;
    xkb_keymap* keymap;
    xkb_state* keyState;

    std::vector<WaylandOutput*> outputs;  // in the order the compositor announced them
    WaylandOutput* frameOutput;           // the output the frame is laid out on, or null
    bool surfacesUp;                      // the start's pictures are taken: surfaces may appear

    // The rows the frame has moved since the start: a buffer that last showed the frame
    // at an older count is behind by the difference.
    long long scrolledRows;
    int layouts;  // how many times the frame was laid out: a buffer of an older one is stale

    WaylandOutput* pointerOutput;  // the output whose surface the pointer is over
};

// The record, made on the heap at the start and never freed: the reader's thread reads
// its folder source for as long as it runs, which may be past the end of main when a read
// stalls, so nothing of it may be destroyed by the exit.
extern WaylandSaverRecord& WaylandSaver;

// The output record of a wl_output or surface of ours; null when none.
WaylandOutput* OutputOfSurface(wl_surface* surface);
