// The one record of the running Wayland saver: the core's saver model, the compositor's
// globals, one record per output (its frozen desktop, its surface and its buffers), one
// per seat (its keyboard and pointer), and the loop's times.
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
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct wp_viewporter;
struct wp_viewport;
struct wp_fractional_scale_manager_v1;
struct wp_fractional_scale_v1;

// Up to three buffers a surface: one the compositor shows, one it may still read, one to
// draw into.
enum {
    WaylandBuffersPerSurface = 3,
};

struct WaylandOutput {
    uint32_t global;  // the registry's name of the wl_output
    wl_output* output;
    zxdg_output_v1* xdgOutput;  // where the compositor says where its outputs lie
    std::string name;  // "HEADLESS-1"; empty until the compositor says (wl_output 4)
    std::string description;  // "Virtual-1 (1024x768)"; empty where the compositor says none
    int x;             // where it lies in the compositor's space (logical pixels; the
                       // xdg output's word wins over wl_output's, which some leave at 0)
    int y;
    int modeWidth;     // its current mode, in device pixels
    int modeHeight;
    int scale;         // device pixels per logical pixel
    bool announced;    // its first `done` came
    bool modeChanged;  // a new current mode came since the last `done`

    // The output's picture before our surface, modeWidth x modeHeight XRGB8888 words
    // from the top; empty when none could be had (the bands are then plain dark).
    std::vector<uint32_t> desktop;
    int desktopWidth;
    int desktopHeight;
    zwlr_screencopy_frame_v1* copy;  // while the picture is being taken
    WaylandBuffer copyBuffer;
    bool copyYInverted;
    bool copied;  // the picture was taken, or it is known that it cannot be
    // After a mode change, when the picture is to be taken again (GetTickCount64), 0 when
    // none waits: the desktop's clients need a moment to draw at the new size.
    ULONGLONG retakeAt;

    wl_surface* surface;
    zwlr_layer_surface_v1* layer;  // with the layer shell, else the xdg pair below
    xdg_surface* xdgSurface;
    xdg_toplevel* toplevel;
    wp_viewport* viewport;            // maps the buffer's device pixels onto the surface
    wp_fractional_scale_v1* fractional;
    int preferredScale;  // device pixels per logical one in 120ths, from the compositor; 0: none said
    bool configured;   // the first configure came and was acknowledged
    bool closed;       // the compositor took the surface away: the output gets none again
    int width;         // the surface's size in logical pixels, from its configure
    int height;
    int pendingWidth;  // an xdg toplevel's size, until its xdg surface's configure
    int pendingHeight;
    int bufferWidth;   // the size its buffers are drawn at, in device pixels
    int bufferHeight;
    int bufferScale;   // wl_surface's integer scale, where no viewport maps the buffer
    int spareColumns;  // device pixels right of the window's geometry (SizeBuffers)
    // The output whose surface spans this one too (a kiosk's full-screen toplevel over
    // the whole layout): this one then has no surface of its own.
    WaylandOutput* coveredBy;
    WaylandBuffer buffers[WaylandBuffersPerSurface];
    wl_callback* frameDone;  // the frame callback of the last commit, until it comes
    bool redraw;             // everything is to be drawn again at the next chance
};

// One seat: its keyboard and pointer while it has them, the keyboard's keymap, and where
// its pointer first stood.
struct WaylandSeat {
    uint32_t global;  // the registry's name of the wl_seat
    wl_seat* seat;
    wl_keyboard* keyboard;
    wl_pointer* pointer;
    xkb_keymap* keymap;
    xkb_state* keyState;
    bool pointerKnown;  // in the compositor's space
    double pointerX;
    double pointerY;
    WaylandOutput* pointerOutput;  // the output whose surface the pointer is over
};

// The host's record first (the model, the options, the folder, the timers and the end),
// then the compositor's side.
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
    zxdg_output_manager_v1* xdgOutputs;
    wp_viewporter* viewporter;
    wp_fractional_scale_manager_v1* fractionalScale;
    std::vector<WaylandSeat*> seats;  // every seat: a key or the pointer on any ends the saver
    xkb_context* xkb;

    std::vector<WaylandOutput*> outputs;  // in the order the compositor announced them
    WaylandOutput* frameOutput;           // the output the frame is laid out on, or null
    bool surfacesUp;                      // the start's pictures are taken: surfaces may appear

    // The rows the frame has moved since the start: a buffer that last showed the frame
    // at an older count is behind by the difference.
    long long scrolledRows;
    int layouts;  // how many times the frame was laid out: a buffer of an older one is stale
};

// The record, made on the heap at the start and never freed: the reader's thread reads
// its folder source for as long as it runs, which may be past the end of main when a read
// stalls, so nothing of it may be destroyed by the exit.
extern WaylandSaverRecord& WaylandSaver;

// The output record of a wl_output or surface of ours; null when none.
WaylandOutput* OutputOfSurface(wl_surface* surface);
