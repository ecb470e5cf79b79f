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

#include "protocols/fractional-scale.h"
#include "protocols/viewporter.h"
#include "protocols/xdg-output.h"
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

// The compositor went away under the saver: the program ends at once with this status and
// one line on standard error (there is no screen left to tell).
const int kStatusConnectionLost = 1;
// How long the start waits for the outputs' pictures before the surfaces appear anyway.
const int kDesktopCopyMs = 2000;
// How long after a mode change the desktop is taken again: long enough for its clients
// (the background, the panels) to have drawn at the new size.
const int kModeSettleMs = 400;

void LoseCompositor() {
    if (WaylandSaver.exitStatus < 0) {
        fputs("vellomar: the compositor has gone away\n", stderr);
        WaylandSaver.exitStatus = kStatusConnectionLost;
    }
}

// Milliseconds from `now` until `when` (GetTickCount64), 0 once it has passed.
int MsUntil(ULONGLONG now, ULONGLONG when) {
    return when > now ? (int)(when - now) : 0;
}

// Outputs.

void OnGeometry(void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                int32_t) {
    auto* output = static_cast<WaylandOutput*>(data);
    if (!output->xdgOutput) {
        output->x = x;
        output->y = y;
    }
}

void OnLogicalPosition(void* data, zxdg_output_v1*, int32_t x, int32_t y) {
    auto* output = static_cast<WaylandOutput*>(data);
    output->x = x;
    output->y = y;
}

void OnLogicalSize(void*, zxdg_output_v1*, int32_t, int32_t) {}
void OnXdgOutputDone(void*, zxdg_output_v1*) {}
void OnXdgOutputName(void*, zxdg_output_v1*, const char*) {}
void OnXdgOutputDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kXdgOutputListener = {OnLogicalPosition, OnLogicalSize, OnXdgOutputDone,
                                                    OnXdgOutputName, OnXdgOutputDescription};

// The compositor's word on where the output lies, where it has xdg-output.
void WatchXdgOutput(WaylandOutput* output) {
    WaylandSaverRecord& w = WaylandSaver;
    if (w.xdgOutputs && !output->xdgOutput) {
        output->xdgOutput = zxdg_output_manager_v1_get_xdg_output(w.xdgOutputs, output->output);
        zxdg_output_v1_add_listener(output->xdgOutput, &kXdgOutputListener, output);
    }
}

void OnMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
    auto* output = static_cast<WaylandOutput*>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        output->modeChanged = output->modeChanged || width != output->modeWidth || height != output->modeHeight;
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

void OnDescription(void* data, wl_output*, const char* description) {
    static_cast<WaylandOutput*>(data)->description = description;
}

// An output that appears while the saver runs has its picture taken before its surface
// comes (PlaceSurfaces). One whose mode changed shows a desktop of another size: its
// surface goes, the desktop is taken again, and a new surface is laid out over it.
void OnDone(void* data, wl_output*) {
    auto* output = static_cast<WaylandOutput*>(data);
    bool changed = output->announced && output->modeChanged;
    output->modeChanged = false;
    if (!output->announced) {
        output->announced = true;
        if (WaylandSaver.surfacesUp) {
            StartDesktopCopy(output);
        }
    } else if (changed && WaylandSaver.surfacesUp) {
        DestroySurface(output);
        StopDesktopCopy(output);
        output->desktop.clear();
        output->desktopWidth = 0;
        output->desktopHeight = 0;
        output->copied = false;
        output->retakeAt = GetTickCount64() + kModeSettleMs;
    }
}

const wl_output_listener kOutputListener = {OnGeometry, OnMode, OnDone, OnScale, OnName, OnDescription};

void FreeOutput(WaylandOutput* output) {
    DestroySurface(output);
    StopDesktopCopy(output);
    if (output->xdgOutput) {
        zxdg_output_v1_destroy(output->xdgOutput);
    }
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
        if (output->announced && !output->closed) {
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
    } else if (strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && !w.xdgOutputs) {
        w.xdgOutputs = Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 3);
        for (WaylandOutput* output : w.outputs) {
            WatchXdgOutput(output);
        }
    } else if (strcmp(interface, wp_viewporter_interface.name) == 0 && !w.viewporter) {
        w.viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
    } else if (strcmp(interface, wp_fractional_scale_manager_v1_interface.name) == 0 && !w.fractionalScale) {
        w.fractionalScale = Bind<wp_fractional_scale_manager_v1>(registry, name,
                                                                 &wp_fractional_scale_manager_v1_interface, version, 1);
    } else if (strcmp(interface, wl_seat_interface.name) == 0) {
        auto* seat = new WaylandSeat();
        seat->global = name;
        seat->seat = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 7);
        w.seats.push_back(seat);
        WatchSeat(seat);
    } else if (strcmp(interface, wl_output_interface.name) == 0) {
        auto* output = new WaylandOutput();
        output->global = name;
        output->scale = 1;
        output->output = Bind<wl_output>(registry, name, &wl_output_interface, version, 4);
        wl_output_add_listener(output->output, &kOutputListener, output);
        w.outputs.push_back(output);
        WatchXdgOutput(output);
    }
}

// An output gone: its surface, buffers and picture go with it; the outputs it spanned get
// surfaces of their own again, and the frame goes to the first output left.
void RemoveOutput(WaylandOutput* output) {
    WaylandSaverRecord& w = WaylandSaver;
    w.outputs.erase(std::find(w.outputs.begin(), w.outputs.end(), output));
    for (WaylandSeat* seat : w.seats) {
        if (seat->pointerOutput == output) {
            seat->pointerOutput = nullptr;
        }
    }
    bool frameOutput = w.frameOutput == output;
    bool frameSurface = FrameSurface() == output;
    FreeOutput(output);
    if (frameOutput) {
        PickFrameOutput();
    } else if (frameSurface) {
        LayOutFrame();  // until the frame's output has a surface again
    }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t name) {
    WaylandSaverRecord& w = WaylandSaver;
    for (size_t i = 0; i < w.seats.size(); i++) {
        if (w.seats[i]->global == name) {
            ReleaseSeat(w.seats[i]);
            w.seats.erase(w.seats.begin() + (long)i);
            return;
        }
    }
    for (size_t i = 0; i < w.outputs.size(); i++) {
        WaylandOutput* output = w.outputs[i];
        if (output->global == name) {
            RemoveOutput(output);
            return;
        }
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

// Surfaces for the outputs whose pictures are taken, and pictures for those whose mode
// changed a while ago.
void PlaceSurfaces() {
    WaylandSaverRecord& w = WaylandSaver;
    ULONGLONG now = GetTickCount64();
    for (WaylandOutput* output : w.outputs) {
        if (output->retakeAt && now >= output->retakeAt) {
            output->retakeAt = 0;
            StartDesktopCopy(output);
        }
    }
    for (WaylandOutput* output : w.outputs) {
        if (output->announced && output->copied && !output->surface && !output->coveredBy && !output->closed) {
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
    if (FrameSurface()) {
        FrameSurface()->redraw = true;
    }
    DrawRedraws();
}

// The steps due wait for the compositor to ask for the frame's next picture: then all of
// them are taken at once and their rows drawn in one buffer.
void DrawSteps(LinuxSaverHost*) {
    WaylandSaverRecord& w = WaylandSaver;
    WaylandOutput* frame = FrameSurface();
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

// A desktop to be taken again after a mode change wakes the wait in time.
void Wait(LinuxSaverHost*, int timeoutMs) {
    for (const WaylandOutput* output : WaylandSaver.outputs) {
        if (output->retakeAt) {
            int wait = MsUntil(GetTickCount64(), output->retakeAt);
            timeoutMs = timeoutMs < 0 || wait < timeoutMs ? wait : timeoutMs;
        }
    }
    if (!Pump(timeoutMs)) {
        LoseCompositor();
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
            LoseCompositor();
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

// The output -output names: by its name (wl_output 4), else by its description, else by
// its place in the compositor's list from 1; null when none is.
WaylandOutput* NamedOutput(const std::string& wanted) {
    WaylandSaverRecord& w = WaylandSaver;
    for (WaylandOutput* output : w.outputs) {
        if (!output->name.empty() && output->name == wanted) {
            return output;
        }
    }
    for (WaylandOutput* output : w.outputs) {
        if (!output->description.empty() && output->description == wanted) {
            return output;
        }
    }
    char* end = nullptr;
    long index = strtol(wanted.c_str(), &end, 10);
    if (!wanted.empty() && *end == '\0' && index >= 1 && (size_t)index <= w.outputs.size()) {
        return w.outputs[(size_t)index - 1];
    }
    return nullptr;
}

// "1 'HEADLESS-1', 2 'HEADLESS-2'": each output by its place and its name (or its
// description where it has no name), for the error that names none of them.
std::string OutputList() {
    WaylandSaverRecord& w = WaylandSaver;
    std::string list;
    for (size_t i = 0; i < w.outputs.size(); i++) {
        const WaylandOutput* output = w.outputs[i];
        const std::string& said = output->name.empty() ? output->description : output->name;
        list += (i ? ", " : "") + std::to_string(i + 1);
        if (!said.empty()) {
            list += " " + QuotedText(said);
        }
    }
    return list.empty() ? "none" : list;
}

void TearDown() {
    WaylandSaverRecord& w = WaylandSaver;
    std::vector<WaylandOutput*> outputs;
    outputs.swap(w.outputs);
    w.frameOutput = nullptr;
    for (WaylandOutput* output : outputs) {
        FreeOutput(output);
    }
    for (WaylandSeat* seat : w.seats) {
        ReleaseSeat(seat);
    }
    w.seats.clear();
    ReleaseKeymaps();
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
        if (!name || !*name) {
            // libwayland then tries "wayland-0", which is what failed.
            return FailLinuxSaver("cannot open the Wayland display 'wayland-0' ($WAYLAND_DISPLAY is not set)");
        }
        return FailLinuxSaver("cannot open the Wayland display " + QuotedText(name));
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
        WaylandOutput* named = NamedOutput(options.output);
        if (!named) {
            std::string known = OutputList();
            TearDown();
            return FailLinuxSaver("there is no output " + QuotedText(options.output) + " (there are " + known + ")");
        }
        // Laid out first, so that it is the one picked.
        w.outputs.erase(std::find(w.outputs.begin(), w.outputs.end(), named));
        w.outputs.insert(w.outputs.begin(), named);
    }
    TakeDesktops();
    w.surfacesUp = true;
    return LinuxSaverHostRun(&w, kWaylandDisplay);
}
