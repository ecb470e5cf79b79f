// The Wayland program's display: the compositor's globals and outputs, the pictures of
// the desktop taken before the surfaces appear, and its part of the host's loop
// (linux/SaverHost.h): the surfaces placed and drawn, the steps due shown at the
// compositor's frame callbacks, and its sleep on the connection. The seats' keys, pointer
// and buttons go to the host as on X11 standalone (WaylandInput.cpp).
#include "linux/EndSignals.h"
#include "linux/QuotedText.h"
#include "linux/SaverHost.h"
#include "linux/SaverLaunch.h"
#include "wayland/WaylandDesktop.h"
#include "wayland/WaylandInput.h"
#include "wayland/WaylandMain.h"
#include "wayland/WaylandSaver.h"
#include "wayland/WaylandSurface.h"

#include "protocols/wlr-screencopy.h"
#include "protocols/xdg-shell.h"
#define namespace namespace_
#include "protocols/wlr-layer-shell.h"
#undef namespace

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

WaylandSaverRecord& WaylandSaver = *new WaylandSaverRecord();

namespace {

// The compositor went away under the saver: as the X11 program when its server goes, the
// program ends at once with this status and no word (there is no screen left to tell).
const int kStatusConnectionLost = 1;
// How long the start waits for the outputs' pictures before the surfaces appear anyway.
const int kDesktopCopyMs = 2000;

// Milliseconds from `now` until `when` (GetTickCount64), 0 once it has passed.
int MsUntil(ULONGLONG now, ULONGLONG when) {
    return when > now ? (int)(when - now) : 0;
}

// Outputs.

void OnGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                int32_t) {
    auto* output = static_cast<WaylandOutput*>(data);
    output->x = x;
    output->y = y;
}

void OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    auto* output = static_cast<WaylandOutput*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        output->modeWidth = width;
        output->modeHeight = height;
    }
}

void OnScale(void* data, wl_output*, int32_t factor) {
    static_cast<WaylandOutput*>(data)->scale = factor > 0 ? factor : 1;
}

void OnName(void* data, wl_output*, const char* name) {
    static_cast<WaylandOutput*>(data)->name = name;
}

void OnDescription(void*, wl_output*, const char*) {}

// An output that appears while the saver runs has its picture taken before its surface
// comes (PlaceSurfaces).
void OnDone(void* data, wl_output*) {
    auto* output = static_cast<WaylandOutput*>(data);
    if (!output->announced) {
        output->announced = true;
        if (WaylandSaver.surfacesUp) {
            StartDesktopCopy(output);
        }
    }
}

const wl_output_listener kOutputListener = {OnGeometry, OnMode, OnDone, OnScale, OnName, OnDescription};

void FreeOutput(WaylandOutput* output) {
    DestroySurface(output);
    StopDesktopCopy(output);
    if (wl_output_get_version(output->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(output->output);
    } else {
        wl_output_destroy(output->output);
    }
    delete output;
}

void PickFrameOutput() {
    WaylandSaverRecord& w = WaylandSaver;
    w.frameOutput = nullptr;
    for (WaylandOutput* output : w.outputs) {
        if (output->announced) {
            w.frameOutput = output;
            break;
        }
    }
    LayOutFrame();
}

// Registry.

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

void OnPing(void*, xdg_wm_base* base, uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener kWmBaseListener = {OnPing};

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    WaylandSaverRecord& w = WaylandSaver;
    if (strcmp(interface, wl_compositor_interface.name) == 0 && !w.compositor && version >= 4) {
        w.compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
    } else if (strcmp(interface, wl_shm_interface.name) == 0 && !w.shm) {
        w.shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
    } else if (strcmp(interface, xdg_wm_base_interface.name) == 0 && !w.wmBase) {
        w.wmBase = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 2);
        xdg_wm_base_add_listener(w.wmBase, &kWmBaseListener, nullptr);
    } else if (strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !w.layerShell) {
        w.layerShell = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 4);
    } else if (strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 && !w.screencopy) {
        w.screencopy = Bind<zwlr_screencopy_manager_v1>(registry, name, &zwlr_screencopy_manager_v1_interface,
                                                        version, 3);
    } else if (strcmp(interface, wl_seat_interface.name) == 0 && !w.seat) {
        w.seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 7);
        WatchSeat(w.seat);
    } else if (strcmp(interface, wl_output_interface.name) == 0) {
        auto* output = new WaylandOutput();
        output->global = name;
        output->scale = 1;
        output->output = Bind<wl_output>(registry, name, &wl_output_interface, version, 4);
        wl_output_add_listener(output->output, &kOutputListener, output);
        w.outputs.push_back(output);
    }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t name) {
    WaylandSaverRecord& w = WaylandSaver;
    for (size_t i = 0; i < w.outputs.size(); i++) {
        WaylandOutput* output = w.outputs[i];
        if (output->global != name) {
            continue;
        }
        w.outputs.erase(w.outputs.begin() + (long)i);
        if (w.pointerOutput == output) {
            w.pointerOutput = nullptr;
        }
        bool frame = w.frameOutput == output;
        FreeOutput(output);
        // The frame goes to the first output left.
        if (frame) {
            PickFrameOutput();
        }
        return;
    }
}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// One round of the connection: what is queued is handled, what was asked is sent, and
// the loop sleeps until the compositor says something, a signal comes, or `timeoutMs`
// (-1: no limit) passes. False when the connection is lost.
bool Pump(int timeoutMs) {
    WaylandSaverRecord& w = WaylandSaver;
    wl_display* display = w.display;
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) {
            return false;
        }
    }
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
    }
    if (w.exitStatus >= 0) {
        timeoutMs = 0;
    }
    short ready = LinuxSaverHostPoll(&w, wl_display_get_fd(display), POLLIN, timeoutMs);
    if (ready & POLLIN) {
        if (wl_display_read_events(display) < 0) {
            return false;
        }
    } else {
        wl_display_cancel_read(display);
        if (ready & (POLLERR | POLLHUP)) {
            return false;
        }
    }
    return wl_display_dispatch_pending(display) >= 0;
}

// Surfaces for the outputs whose pictures are taken, and pictures for the new ones.
void PlaceSurfaces() {
    WaylandSaverRecord& w = WaylandSaver;
    for (WaylandOutput* output : w.outputs) {
        if (output->announced && output->copied && !output->surface) {
            CreateSurface(output);
        }
    }
    if (!w.frameOutput && !w.outputs.empty()) {
        PickFrameOutput();
    }
}

// The outputs that are to be drawn again and can be.
void DrawRedraws() {
    for (WaylandOutput* output : WaylandSaver.outputs) {
        if (output->redraw && SurfaceReady(*output)) {
            DrawSurface(output);
        }
    }
}

// The display's part of the loop (SaverHost.h). The compositor's events are read in
// Wait; what they asked for is drawn here.
void Update(LinuxSaverHost*) {
    PlaceSurfaces();
    DrawRedraws();
}

void DrawAll(LinuxSaverHost*) {
    WaylandSaverRecord& w = WaylandSaver;
    if (w.frameOutput) {
        w.frameOutput->redraw = true;
    }
    DrawRedraws();
}

// The steps due wait for the compositor to ask for the frame's next picture: then all of
// them are taken at once and their rows drawn in one buffer.
void DrawSteps(LinuxSaverHost*) {
    WaylandSaverRecord& w = WaylandSaver;
    WaylandOutput* frame = w.frameOutput;
    if (!frame || frame->redraw || !SurfaceReady(*frame)) {
        return;
    }
    int rows = LinuxSaverHostTakeSteps(&w, w.model.frame.height);
    if (rows > 0) {
        w.scrolledRows += rows;
        DrawSurface(frame);
    }
}

bool ShowsMessage(LinuxSaverHost*) {
    return !SurfaceMessage().empty();
}

void Wait(LinuxSaverHost*, int timeoutMs) {
    if (!Pump(timeoutMs)) {
        WaylandSaver.exitStatus = kStatusConnectionLost;
    }
}

void TakeDesktops() {
    WaylandSaverRecord& w = WaylandSaver;
    for (WaylandOutput* output : w.outputs) {
        if (output->announced) {
            StartDesktopCopy(output);
        }
    }
    ULONGLONG end = GetTickCount64() + kDesktopCopyMs;
    for (;;) {
        bool waiting = false;
        for (WaylandOutput* output : w.outputs) {
            waiting = waiting || (output->announced && !output->copied);
        }
        ULONGLONG now = GetTickCount64();
        if (!waiting || now >= end || w.exitStatus >= 0) {
            break;
        }
        if (!Pump(MsUntil(now, end))) {
            w.exitStatus = kStatusConnectionLost;
            break;
        }
    }
    // A compositor that never answered: plain bands.
    for (WaylandOutput* output : w.outputs) {
        if (output->announced && !output->copied) {
            StopDesktopCopy(output);
            output->copied = true;
        }
    }
}

void TearDown() {
    WaylandSaverRecord& w = WaylandSaver;
    for (WaylandOutput* output : w.outputs) {
        FreeOutput(output);
    }
    w.outputs.clear();
    w.frameOutput = nullptr;
    ReleaseSeat();
    // The connection goes first: the compositor drops the surfaces at once, even while the
    // reader still waits in a read that stalls.
    wl_display_disconnect(w.display);
    w.display = nullptr;
    SaverModelFree(&w.model);
    TextFontClose(&w.font);
}

void End(LinuxSaverHost*) {
    TearDown();
}

const LinuxDisplayTable kWaylandDisplay = {Update, DrawAll, DrawSteps, ShowsMessage, Wait, End};

}  // namespace

WaylandOutput* OutputOfSurface(wl_surface* surface) {
    for (WaylandOutput* output : WaylandSaver.outputs) {
        if (surface && output->surface == surface) {
            return output;
        }
    }
    return nullptr;
}

int RunWaylandSaver(const SaverOptions& options) {
    WaylandSaverRecord& w = WaylandSaver;
    // Nothing of an earlier run in this process is kept.
    w = WaylandSaverRecord();
    LinuxLaunch launch;
    int status = LinuxSaverHostLaunch(&w, options, true, &launch);
    if (status != 0) {
        return status;
    }
    w.format.bitsPerPixel = 32;
    w.format.redMask = 0xff0000;
    w.format.greenMask = 0x00ff00;
    w.format.blueMask = 0x0000ff;
    PixelFormatInit(&w.format);
    w.display = wl_display_connect(nullptr);
    if (!w.display) {
        const char* name = getenv("WAYLAND_DISPLAY");
        return FailLinuxSaver("cannot open the Wayland display " + QuotedText(name ? name : ""));
    }
    // The reader starts before the globals are asked for, so that its first strips are
    // read while the desktops' pictures are taken. Wayland's buffers always have 24 bits
    // of colour.
    LinuxSaverHostStartReader(&w, launch, 24);
    w.registry = wl_display_get_registry(w.display);
    wl_registry_add_listener(w.registry, &kRegistryListener, nullptr);
    // The globals, then what the outputs and the seat say of themselves.
    wl_display_roundtrip(w.display);
    if (wl_display_roundtrip(w.display) < 0 || !w.compositor || !w.shm || (!w.layerShell && !w.wmBase)) {
        TearDown();
        return FailLinuxSaver("the Wayland compositor offers no surfaces to cover its outputs with");
    }
    // The compositor answered: from here on a signal ends the program through the loop.
    EndSignalsWait();
    if (options.output) {
        WaylandOutput* named = nullptr;
        for (WaylandOutput* output : w.outputs) {
            named = !named && output->name == options.output ? output : named;
        }
        if (!named) {
            TearDown();
            return FailLinuxSaver("there is no output " + QuotedText(options.output));
        }
        // Laid out first, so that it is the one picked.
        w.outputs.erase(std::find(w.outputs.begin(), w.outputs.end(), named));
        w.outputs.insert(w.outputs.begin(), named);
    }
    TakeDesktops();
    w.surfacesUp = true;
    return LinuxSaverHostRun(&w, kWaylandDisplay);
}
