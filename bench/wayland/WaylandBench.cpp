// CPU, steps and memory of the Linux program on Wayland, each screen on a headless sway of
// its own (the pixman renderer, one output at scale 1 and sway's own 60 Hz refresh), against
// a bare wl_shm client that does what a step must and no more on the same kind of surface
// (a layer-shell overlay over the whole output, taking the keyboard): the same bytes read
// from the same file, converted by the same pixel conversion into the same XRGB8888
// buffers (three of the output's size, none written while the compositor holds it), and
// the same frame area attached and damaged, paced as the program paces itself: the steps
// Delay has made due since the last frame callback taken at the next, at most a frame's
// rows of them. Rows 1 and a whole frame, Delay 5; 1024x768 and 3840x2160.
//   - CPU per step: the program's threads (its reader's too) and the compositor's, against
//     the bare client's and the compositor's;
//   - steps per second against the bare client's, against the promise (1000 / Delay, and
//     at full frame no more than a frame a refresh) and against the X11 program's at the
//     same settings on an Xvfb of the same size;
//   - resident memory at the end of each run, above the bare client's, against two frames
//     of frame bits, the bands (4 bytes a pixel) and the three buffers of the output.
// The two sides alternate, pair after pair, so that a change of the machine's load falls on
// both; the lines give the medians of the pairs' ratios and their spread (lowest-highest).
//   wayland_bench VELLOMAR DATA_FOLDER [seconds [pairs]]
//   wayland_bench bare-client ROWS DELAY_MS FILE   the bare client (on $WAYLAND_DISPLAY)
// Both sides' steps are counted the same way, from the compositor's side: the file holds
// rows of the frame's stride that each begin with their number, and the bench reads the
// frame's bottom row back through the compositor's screen copy (a 2x1 region, every 40 ms),
// so that the rows that reached the screen tell the steps. The program's -fps meter would
// add drawing to one side only. CPU is the scheduler's count of every thread's
// nanoseconds (/proc/PID/task/TID/schedstat, finer than the clock ticks of stat).
#include "bench/support/BenchFigures.h"
#include "bench/support/CountingFile.h"
#include "bench/support/LinuxProcesses.h"
#include "tests/wayland/WaylandRig.h"
#include "tests/x11/X11Rig.h"

#include "core/FrameBits.h"
#include "core/FrameLayout.h"
#include "core/FrameStore.h"
#include "core/SaverSettings.h"
#include "linux/PixelFormat.h"
#include "wayland/WaylandBuffer.h"

#include "protocols/wlr-screencopy.h"
// The layer shell's header names a parameter `namespace`, which C++ reserves.
#define namespace namespace_
#include "protocols/wlr-layer-shell.h"
#undef namespace

#include <wayland-client.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int kFileRows = kCountingRows;
const int kSampleMs = 40;     // at 60 steps a second a whole frame a step cannot wrap between samples
const int kX11SampleMs = 10;
const int kSettleMs = 1000;
const int kDelayMs = 5;
const double kRefreshHz = 60;  // headless sway's outputs
const int kWidthPercent = kWidthSetting.defaultValue;
const int kHeightPercent = kHeightSetting.defaultValue;

RECT FrameOn(int width, int height) {
    return LayoutFrameRectIn(RECT{0, 0, width, height}, kWidthPercent, kHeightPercent);
}

// ---- The bare client ----

struct Bare {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    zwlr_layer_shell_v1* layerShell = nullptr;
    wl_output* output = nullptr;
    int width = 0;  // the surface's size, from its configure
    int height = 0;
    bool configured = false;
    bool closed = false;
    wl_callback* frameDone = nullptr;
};

void BareGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    Bare* b = static_cast<Bare*>(data);
    if (strcmp(interface, wl_compositor_interface.name) == 0 && !b->compositor) {
        b->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    } else if (strcmp(interface, wl_shm_interface.name) == 0 && !b->shm) {
        b->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !b->layerShell) {
        b->layerShell = static_cast<zwlr_layer_shell_v1*>(
            wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, std::min(version, 4u)));
    } else if (strcmp(interface, wl_output_interface.name) == 0 && !b->output) {
        b->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    }
}

void BareGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kBareRegistry = {BareGlobal, BareGlobalRemove};

void BareConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
    Bare* b = static_cast<Bare*>(data);
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    b->width = (int)width;
    b->height = (int)height;
    b->configured = true;
}

void BareClosed(void* data, zwlr_layer_surface_v1*) {
    static_cast<Bare*>(data)->closed = true;
}

const zwlr_layer_surface_v1_listener kBareLayer = {BareConfigure, BareClosed};

void BareFrameDone(void* data, wl_callback* callback, uint32_t) {
    wl_callback_destroy(callback);
    static_cast<Bare*>(data)->frameDone = nullptr;
}

const wl_callback_listener kBareFrame = {BareFrameDone};

// One round of the connection, as the program's loop has it: what is queued is handled,
// what was asked is sent, and it sleeps until the compositor says something or
// `timeoutMs` passes. False when the connection is lost.
bool BarePump(wl_display* display, int timeoutMs) {
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) return false;
    }
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return false;
    }
    pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
    int ready = poll(&fd, 1, timeoutMs);
    if (ready > 0 && (fd.revents & POLLIN)) {
        if (wl_display_read_events(display) < 0) return false;
    } else {
        wl_display_cancel_read(display);
        if (ready > 0 && (fd.revents & (POLLERR | POLLHUP))) return false;
    }
    return wl_display_dispatch_pending(display) >= 0;
}

long long NowMsBare() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// The bare client: at a frame callback, each step due reads rows x stride bytes from the
// file in turn (starting over at its end); the frame's other rows are copied up from the
// buffer shown last into a free one (or moved within it, when it is that one), the new
// rows converted below them, each step's first row read at its bottom, and the frame area
// attached and damaged.
int RunBareClient(int rows, int delayMs, const char* path) {
    int file = open(path, O_RDONLY);
    wl_display* display = wl_display_connect(nullptr);
    if (!display || file < 0) return 1;
    Bare b;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kBareRegistry, &b);
    wl_display_roundtrip(display);
    if (!b.compositor || !b.shm || !b.layerShell || !b.output) {
        fprintf(stderr, "bare client: the compositor has no layer shell\n");
        return 1;
    }
    wl_surface* surface = wl_compositor_create_surface(b.compositor);
    zwlr_layer_surface_v1* layer = zwlr_layer_shell_v1_get_layer_surface(
        b.layerShell, surface, b.output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "bare");
    zwlr_layer_surface_v1_add_listener(layer, &kBareLayer, &b);
    zwlr_layer_surface_v1_set_size(layer, 0, 0);
    zwlr_layer_surface_v1_set_anchor(layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_exclusive_zone(layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer, 1);
    wl_surface_commit(surface);
    while (!b.configured) {
        if (wl_display_dispatch(display) < 0 || b.closed) return 1;
    }
    RECT frame = FrameOn(b.width, b.height);
    int w = frame.right - frame.left;
    int h = frame.bottom - frame.top;
    int stride = RowStride(w, 4);
    rows = rows < h ? rows : h;
    PixelFormat format = {};
    format.bitsPerPixel = 32;
    format.redMask = 0xff0000;
    format.greenMask = 0x00ff00;
    format.blueMask = 0x0000ff;
    PixelFormatInit(&format);
    // At a frame callback the client takes the steps Delay has made due since the last,
    // as the program does, at most as many as fit in the frame (one at full frame).
    int mostSteps = h / rows > 1 ? h / rows : 1;
    std::vector<BYTE> strips((size_t)stride * rows * mostSteps);
    WaylandBuffer buffers[3] = {};
    WaylandBuffer* shown = nullptr;
    int stepsDue = 0;
    long long due = NowMsBare() + delayMs;
    while (!b.closed) {
        long long now = NowMsBare();
        if (now >= due) {
            stepsDue++;
            due += delayMs;
            if (due <= now) due = now;
        }
        WaylandBuffer* target = nullptr;
        for (WaylandBuffer& each : buffers) {
            if (!each.busy && (!target || target == shown)) target = &each;
        }
        if (stepsDue > 0 && !b.frameDone && target) {
            int steps = stepsDue < mostSteps ? stepsDue : mostSteps;
            stepsDue = 0;
            size_t want = (size_t)stride * rows * steps;
            size_t got = 0;
            while (got < want) {
                ssize_t n = read(file, strips.data() + got, want - got);
                if (n < 0) return 1;
                if (n == 0) lseek(file, 0, SEEK_SET);
                got += (size_t)n;
            }
            if (!target->buffer && !WaylandBufferCreate(target, b.shm, b.width, b.height, WL_SHM_FORMAT_XRGB8888)) {
                return 1;
            }
            char* base = reinterpret_cast<char*>(target->data);
            size_t left = (size_t)frame.left * 4;
            int moved = rows * steps;
            int keep = h - moved;
            if (shown && keep > 0) {
                const char* from = reinterpret_cast<const char*>(shown->data);
                for (int y = 0; y < keep; y++) {
                    char* to = base + (size_t)(frame.top + y) * target->stride + left;
                    const char* row = from + (size_t)(frame.top + y + moved) * shown->stride + left;
                    memmove(to, row, (size_t)w * 4);
                }
            }
            // Each step's strip as frame bits of `rows` rows, its first row read at its
            // bottom; the last step's lowest.
            for (int step = 0; step < steps; step++) {
                FrameStore bits = {strips.data() + (size_t)stride * rows * step, w, rows, 0, 0};
                ConvertFrameRows(format, bits, 0, rows,
                                 base + (size_t)(frame.top + keep + rows * step) * target->stride + left,
                                 target->stride);
            }
            wl_surface_attach(surface, target->buffer, 0, 0);
            wl_surface_damage_buffer(surface, frame.left, frame.top, w, h);
            b.frameDone = wl_surface_frame(surface);
            wl_callback_add_listener(b.frameDone, &kBareFrame, &b);
            wl_surface_commit(surface);
            target->busy = true;
            shown = target;
            continue;
        }
        // Awake at every step's deadline, to count it.
        long long wait = due - NowMsBare();
        int timeout = wait < 0 ? 0 : wait < 1000 ? (int)wait : 1000;
        if (!BarePump(display, timeout)) return 1;
    }
    return 0;
}

// ---- The bench's own view of the output: its screen copy ----

struct Watcher {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_shm* shm = nullptr;
    zwlr_screencopy_manager_v1* manager = nullptr;
    wl_output* output = nullptr;
    WaylandBuffer buffer = {};
    zwlr_screencopy_frame_v1* frame = nullptr;
    bool offered = false;
    bool done = false;
    bool ok = false;
};

void WatchGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    Watcher* w = static_cast<Watcher*>(data);
    if (strcmp(interface, wl_shm_interface.name) == 0 && !w->shm) {
        w->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0 && !w->manager) {
        w->manager = static_cast<zwlr_screencopy_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_screencopy_manager_v1_interface, std::min(version, 3u)));
    } else if (strcmp(interface, wl_output_interface.name) == 0 && !w->output) {
        w->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
    }
}

const wl_registry_listener kWatchRegistry = {WatchGlobal, BareGlobalRemove};

void WatchCopy(Watcher* w) {
    if (!w->buffer.buffer) {
        w->done = true;
        return;
    }
    zwlr_screencopy_frame_v1_copy(w->frame, w->buffer.buffer);
}

void WatchBuffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width, uint32_t height,
                 uint32_t) {
    Watcher* w = static_cast<Watcher*>(data);
    if (w->buffer.buffer && (w->buffer.width != (int)width || w->buffer.height != (int)height)) {
        WaylandBufferDestroy(&w->buffer);
    }
    if (!w->buffer.buffer && (format == WL_SHM_FORMAT_XRGB8888 || format == WL_SHM_FORMAT_ARGB8888)) {
        WaylandBufferCreate(&w->buffer, w->shm, (int)width, (int)height, format);
    }
    if (zwlr_screencopy_frame_v1_get_version(frame) < 3) WatchCopy(w);
}

void WatchFlags(void*, zwlr_screencopy_frame_v1*, uint32_t) {}

void WatchReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    Watcher* w = static_cast<Watcher*>(data);
    w->done = true;
    w->ok = true;
}

void WatchFailed(void* data, zwlr_screencopy_frame_v1*) {
    static_cast<Watcher*>(data)->done = true;
}

void WatchDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void WatchDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}

void WatchBufferDone(void* data, zwlr_screencopy_frame_v1*) {
    WatchCopy(static_cast<Watcher*>(data));
}

const zwlr_screencopy_frame_v1_listener kWatchFrame = {WatchBuffer, WatchFlags,  WatchReady,     WatchFailed,
                                                       WatchDamage, WatchDmabuf, WatchBufferDone};

bool StartWatcher(Watcher* w, const Compositor& compositor) {
    std::string socket = compositor.runtime + "/" + compositor.socket;
    w->display = wl_display_connect(socket.c_str());
    if (!w->display) return false;
    w->registry = wl_display_get_registry(w->display);
    wl_registry_add_listener(w->registry, &kWatchRegistry, w);
    wl_display_roundtrip(w->display);
    return w->shm && w->manager && w->output;
}

void StopWatcher(Watcher* w) {
    WaylandBufferDestroy(&w->buffer);
    if (w->manager) zwlr_screencopy_manager_v1_destroy(w->manager);
    if (w->output) wl_output_destroy(w->output);
    if (w->shm) wl_shm_destroy(w->shm);
    if (w->registry) wl_registry_destroy(w->registry);
    if (w->display) wl_display_disconnect(w->display);
    *w = Watcher();
}

// The stream position shown at the frame's bottom left: the first four bytes of the row,
// -1 when the copy did not come within a second.
long BottomRowNumber(Watcher* w, const RECT& frame) {
    w->done = w->ok = false;
    w->frame = zwlr_screencopy_manager_v1_capture_output_region(w->manager, 0, w->output, frame.left,
                                                                frame.bottom - 1, 2, 1);
    zwlr_screencopy_frame_v1_add_listener(w->frame, &kWatchFrame, w);
    double end = Seconds() + 1;
    while (!w->done && Seconds() < end) {
        if (!BarePump(w->display, 50)) break;
    }
    zwlr_screencopy_frame_v1_destroy(w->frame);
    w->frame = nullptr;
    if (!w->ok || w->buffer.width < 2) return -1;
    uint32_t a = w->buffer.data[0];
    uint32_t b = w->buffer.data[1];
    // Pixels are B, G, R bytes: 0xRRGGBB holds bytes 0..2, the next pixel's blue byte 3.
    return (long)((a & 0xFF) | ((a >> 8) & 0xFF) << 8 | ((a >> 16) & 0xFF) << 16 | (b & 0xFF) << 24);
}

// ---- The bench ----

struct Measure {
    double cpu = 0;    // the side's process plus the compositor, seconds
    double compositorCpu = 0;  // the compositor's part of it
    double steps = 0;  // counted from the screen
    double seconds = 0;
    long residentKib = 0;  // the side's process at the end
    bool lost = false;     // a sample was missing or no row of the file
    double PerStepMs() const { return steps > 0 ? 1000 * cpu / steps : 0; }
    double CompositorPerStepMs() const { return steps > 0 ? 1000 * compositorCpu / steps : 0; }
    double PerSecond() const { return seconds > 0 ? steps / seconds : 0; }
};

// Runs `words` in the compositor, measures it for `seconds` after a settling second, and
// ends it.
Measure MeasureSide(const Compositor& compositor, Watcher* watcher, const RECT& frame, int rowsPerStep,
                    const std::vector<std::string>& words, double seconds) {
    Measure m;
    SaverRun run;
    if (!StartProgram(compositor, words, &run)) {
        m.lost = true;
        return m;
    }
    usleep(kSettleMs * 1000);
    long last = BottomRowNumber(watcher, frame);
    long long compositor0 = CpuNanoseconds(compositor.pid);
    long long cpu0 = CpuNanoseconds(run.pid) + compositor0;
    double t0 = Seconds();
    double rows = 0;
    m.lost = last < 0 || last >= kFileRows;
    while (!m.lost && Seconds() - t0 < seconds) {
        usleep(kSampleMs * 1000);
        long now = BottomRowNumber(watcher, frame);
        long moved = ((now - last) % kFileRows + kFileRows) % kFileRows;
        // A step moves the picture by whole steps' rows: anything else is no honest count.
        m.lost = now < 0 || now >= kFileRows || moved % rowsPerStep != 0;
        rows += (double)moved;
        last = now;
    }
    m.seconds = Seconds() - t0;
    long long compositor1 = CpuNanoseconds(compositor.pid);
    m.cpu = (CpuNanoseconds(run.pid) + compositor1 - cpu0) / 1e9;
    m.compositorCpu = (compositor1 - compositor0) / 1e9;
    m.steps = rows / rowsPerStep;
    m.residentKib = ResidentKib(run.pid);
    if (m.lost) {
        fprintf(stderr, "  %s: the frame's bottom row is no row of the counting file (%s)\n", words[0].c_str(),
                SaverErrors(run).c_str());
    }
    kill(run.pid, SIGTERM);
    int status = 0;
    if (!WaitForExit(&run, 3000, &status)) EndSaver(&run);
    return m;
}

// ---- The X11 program at the same settings, on an Xvfb of its own ----

// The stream position shown at the frame's bottom left, read back with XGetImage.
long X11BottomRowNumber(Display* display, const RECT& frame) {
    Picture p = ReadScreen(display, RECT{frame.left, frame.bottom - 1, frame.left + 2, frame.bottom});
    if (p.pixels.size() < 2) return -1;
    uint32_t a = p.At(0, 0);
    uint32_t b = p.At(1, 0);
    return (long)((a & 0xFF) | ((a >> 8) & 0xFF) << 8 | ((a >> 16) & 0xFF) << 16 | (b & 0xFF) << 24);
}

// The X11 program's steps a second over the same file, counted as on Wayland from the
// frame's bottom row, but every 10 ms: at 4K a whole frame a step at 200 steps a second
// goes round the file's rows in 38 ms. -1 when a sample was no row of the file.
double X11StepsASecond(const XServer& server, const std::string& vellomar, const RECT& frame, int rowsPerStep,
                       const std::vector<std::string>& arguments, double seconds) {
    SaverRun run = StartSaver(server, arguments, {}, {}, vellomar);
    usleep(kSettleMs * 1000);
    long last = X11BottomRowNumber(server.display, frame);
    double t0 = Seconds();
    double rows = 0;
    bool lost = last < 0 || last >= kFileRows;
    while (!lost && Seconds() - t0 < seconds) {
        usleep(kX11SampleMs * 1000);
        long now = X11BottomRowNumber(server.display, frame);
        long moved = ((now - last) % kFileRows + kFileRows) % kFileRows;
        lost = now < 0 || now >= kFileRows || moved % rowsPerStep != 0;
        rows += (double)moved;
        last = now;
    }
    double elapsed = Seconds() - t0;
    if (lost) {
        fprintf(stderr, "  the X11 program: the frame's bottom row is no row of the counting file (%s)\n",
                SaverErrors(run).c_str());
    }
    EndSaver(&run);
    return lost || elapsed <= 0 ? -1 : rows / rowsPerStep / elapsed;
}

std::string self;  // this program, for the bare client

struct BenchScreen {
    const char* name;
    int width;
    int height;
};

void TickPairs(const Compositor& compositor, Watcher* watcher, const XServer& server, const BenchScreen& screen,
               const std::string& vellomar, const std::string& folder, double seconds, int pairs) {
    RECT frame = FrameOn(screen.width, screen.height);
    int w = frame.right - frame.left;
    int h = frame.bottom - frame.top;
    printf("%s (frame %dx%d), Delay %d:\n", screen.name, w, h, kDelayMs);
    fflush(stdout);
    const char* onlyRows = getenv("VELLOMAR_BENCH_ROWS");  // "1" or "10000" alone
    for (int rows : {1, (int)FullFrameRows}) {
        if (onlyRows && atoi(onlyRows) != rows) continue;
        int rowsPerStep = rows < h ? rows : h;
        std::vector<double> cpuRatios, stepRatios, ours, bares, oursRate, baresRate, above, x11Rate, x11Ratios;
        std::vector<std::string> settings = {"-folder", folder, "-delay", std::to_string(kDelayMs), "-rows",
                                             std::to_string(rows)};
        for (int pair = 0; pair < pairs; pair++) {
            std::vector<std::string> words = {vellomar, "-wayland"};
            words.insert(words.end(), settings.begin(), settings.end());
            Measure o = MeasureSide(compositor, watcher, frame, rowsPerStep, words, seconds);
            Measure b = MeasureSide(compositor, watcher, frame, rowsPerStep,
                                    {self, "bare-client", std::to_string(rows), std::to_string(kDelayMs),
                                     folder + "/rows"},
                                    seconds);
            if (o.lost || b.lost || o.steps <= 0 || b.steps <= 0) {
                printf("  Rows %-5d pair %d: no steps seen (vellomar %.0f, bare %.0f)\n", rows, pair + 1, o.steps,
                       b.steps);
                continue;
            }
            cpuRatios.push_back(o.PerStepMs() / b.PerStepMs());
            stepRatios.push_back(o.PerSecond() / b.PerSecond());
            ours.push_back(o.PerStepMs());
            bares.push_back(b.PerStepMs());
            oursRate.push_back(o.PerSecond());
            baresRate.push_back(b.PerSecond());
            above.push_back((double)(o.residentKib - b.residentKib));
            double x = X11StepsASecond(server, vellomar, frame, rowsPerStep, settings, seconds);
            if (x > 0) {
                x11Rate.push_back(x);
                x11Ratios.push_back(o.PerSecond() / x);
            }
            printf("  Rows %-5d pair %d: vellomar %.1f steps/s %.3f ms/step (compositor %.3f) %ld KiB; bare %.1f "
                   "steps/s %.3f ms/step (compositor %.3f) %ld KiB\n",
                   rows, pair + 1, o.PerSecond(), o.PerStepMs(), o.CompositorPerStepMs(), o.residentKib,
                   b.PerSecond(), b.PerStepMs(), b.CompositorPerStepMs(), b.residentKib);
            printf("  Rows %-5d pair %d: the X11 program %.1f steps/s\n", rows, pair + 1, x);
            fflush(stdout);
        }
        // The promise: Rows x 1000 / Delay rows a second, but no more than a frame a refresh.
        double promised = 1000.0 / kDelayMs;
        if (rowsPerStep == h && promised > kRefreshHz) promised = kRefreshHz;
        std::vector<double> promiseRatios;
        for (double rate : oursRate) promiseRatios.push_back(rate / promised);
        printf("Rows %-5d %s: pace vellomar %.1f steps/s against the promise %.1f: %.3f (spread %.3f-%.3f); against "
               "the X11 program's %.1f: %.3f (spread %.3f-%.3f, %zu pairs)\n",
               rows, screen.name, Median(oursRate), promised, Median(promiseRatios), Low(promiseRatios),
               High(promiseRatios), Median(x11Rate), Median(x11Ratios), Low(x11Ratios), High(x11Ratios),
               x11Ratios.size());
        printf("Rows %-5d %s: steps/s vellomar %.1f, bare %.1f, %.3f times (spread %.3f-%.3f); CPU/step vellomar "
               "%.3f ms, bare %.3f ms, ratio %.3f (spread %.3f-%.3f, %zu pairs)\n",
               rows, screen.name, Median(oursRate), Median(baresRate), Median(stepRatios), Low(stepRatios),
               High(stepRatios), Median(ours), Median(bares), Median(cpuRatios), Low(cpuRatios), High(cpuRatios),
               cpuRatios.size());
        if (rows == FullFrameRows && !above.empty()) {
            // What the program may hold beyond the bare client: the shown frame's bits and
            // the next one's, the bands' pixels, and its three buffers of the output.
            long frameKib = (long)ImageSize(w, h, 4) / 1024;
            long pixels = (long)screen.width * screen.height;
            long bandsKib = 4 * (pixels - (long)w * h) / 1024;
            long buffersKib = 3 * 4 * pixels / 1024;
            long allowed = 2 * frameKib + bandsKib + buffersKib;
            std::vector<double> ratios;
            for (double a : above) ratios.push_back(a / allowed);
            printf("Memory %s, full frame: vellomar above bare %.0f KiB (spread %.0f-%.0f); two frames %ld + bands "
                   "%ld + three buffers %ld = %ld KiB; ratio %.3f (spread %.3f-%.3f)\n",
                   screen.name, Median(above), Low(above), High(above), 2 * frameKib, bandsKib, buffersKib, allowed,
                   Median(ratios), Low(ratios), High(ratios));
        }
        fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && strcmp(argv[1], "bare-client") == 0) {
        return RunBareClient(atoi(argv[2]), atoi(argv[3]), argv[4]);
    }
    if (argc < 3) {
        fprintf(stderr, "usage: wayland_bench VELLOMAR DATA_FOLDER [seconds [pairs]]\n");
        return 2;
    }
    self = ThisProgram();
    if (self.empty()) return 1;
    const std::string vellomar = argv[1];
    const std::string data = argv[2];
    double seconds = argc > 3 ? atof(argv[3]) : 4;
    int pairs = argc > 4 ? atoi(argv[4]) : 5;
    const char* only = getenv("VELLOMAR_BENCH_SCREENS");  // a name to run one screen alone
    if (!CanRunSway()) {
        fprintf(stderr, "sway, grim, wtype or swaymsg is missing: scripts/setup installs them\n");
        return 1;
    }
    const BenchScreen screens[] = {{"1024x768", 1024, 768}, {"3840x2160", 3840, 2160}};
    for (size_t s = 0; s < sizeof screens / sizeof screens[0]; s++) {
        const BenchScreen& screen = screens[s];
        if (only && !strstr(only, screen.name)) continue;
        std::string folder = data + "/screen" + std::to_string(s);
        RECT frame = FrameOn(screen.width, screen.height);
        mkdir(folder.c_str(), 0755);
        if (!MakeCountingFile(folder + "/rows", frame.right - frame.left)) {
            fprintf(stderr, "cannot write %s\n", folder.c_str());
            return 1;
        }
        Compositor compositor;
        Watcher watcher;
        if (!StartSway(&compositor, {{screen.width, screen.height, 0, 0, 1}}, 1) ||
            !StartWatcher(&watcher, compositor)) {
            fprintf(stderr, "headless sway at %s did not start\n", screen.name);
            return 1;
        }
        XServer server;
        std::string xscreen = std::string(screen.name) + "x24";
        if (!StartXServer(&server, xscreen.c_str())) {
            fprintf(stderr, "Xvfb at %s did not start\n", screen.name);
            return 1;
        }
        TickPairs(compositor, &watcher, server, screen, vellomar, folder, seconds, pairs);
        StopXServer(&server);
        StopWatcher(&watcher);
        StopCompositor(&compositor);
        unlink((folder + "/rows").c_str());
    }
    return 0;
}
