// CPU, start and memory of the Linux program on today's screens, each on an X server of its
// own, measured as the program plus the X server (most of a tick's work is the server's
// copy and put). The screens: 1024x768, 3840x2160, and two 2560x1440 monitors side by side
// (a window and a program on each, as the framework runs one on every monitor).
//   - CPU per tick against a bare Xlib loop that does what a tick must and no more: the
//     same copy of the frame area up by Rows rows, as many bytes read from the same file,
//     put in the visual's pixel format into an image (shared memory, or for a strip of
//     a few kilobytes a plain image sent with the request, as the program does), and the
//     same put of the strip (Rows 1 and a whole frame, Delay 5);
//   - CPU per frame against the framework's memscroller at the same delay (1024x768);
//   - start: process start to the first frame on the screen at 4K, over a tree of 100,000
//     files, against a bare program that fills the same window white once;
//   - resident memory at full frame: at 4K against that bare program, at 1024x768 against
//     memscroller.
// The two sides of each comparison alternate, pair after pair, so that a change of the
// machine's load falls on both; the lines give the medians of the pairs' ratios and their
// spread (lowest-highest). With VELLOMAR_BENCH_SIDE_BY_SIDE=1 the two sides of a tick or
// memscroller pair run at once instead, each on an X server of its own (the servers swap
// sides from pair to pair): on a shared machine whose load comes and goes by the second,
// both then meet the same load.
//   - the small-files case at 1024x768: rows a second and CPU over a folder of 20,000
//     files of 30 bytes against one large file (Rows 1, Delay 5, frames 50 % and 80 %
//     wide), and the files a second of a bare loop that lists, opens, reads and closes
//     the same files on one thread. Both hold a stream whose every 4-byte word is its own
//     offset in the pass, so one folder serves every width.
//   x11_bench VELLOMAR MEMSCROLLER DATA_FOLDER TREE [seconds [pairs]]
//   x11_bench bare-loop WINDOW ROWS DELAY_MS FILE    the bare loop (on $DISPLAY)
//   x11_bench bare-start WINDOW                      the bare start program
// Both sides' ticks are counted from the screen: the data folder holds one file of rows of
// the frame's stride that each begin with their number, so the frame's bottom row tells
// how many rows have come. CPU is the scheduler's count of every thread's nanoseconds.
#include "bench/support/BenchFigures.h"
#include "bench/support/CountingFile.h"
#include "bench/support/LinuxProcesses.h"
#include "tests/x11/X11Rig.h"

#include "core/FrameBits.h"
#include "x11/ImageSlices.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <dirent.h>
#include <immintrin.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int kFileRows = kCountingRows;
// Often enough that the ticks between two samples never run through the counting file's
// rows: at 4K full frame the file holds 7.6 frames, 38 ms at 200 ticks a second. At 40 ms
// a sample that came late on a busy machine lost 7.6 ticks at a time (a pair's side read
// 114 ticks a second where its puts gave 129).
const int kSampleMs = 10;
const int kSettleMs = 1000;

struct BenchScreen {
    const char* name;
    const char* xvfb;
    std::vector<RECT> monitors;  // the first the primary
};

RECT FrameIn(const RECT& monitor) {
    return FrameRectFor(monitor.right - monitor.left, monitor.bottom - monitor.top, 80, 100);
}

// The frame's B, G, R bytes as pixels of the usual 24-bit visual (32 bits, blue the low
// byte; the bare loop refuses any other visual), the usual fast way: one 16-byte shuffle
// makes four pixels of twelve bytes, a byte loop the tail.
__attribute__((target("ssse3"))) void PlainPixels(const unsigned char* source, char* target, int width) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int x = 0;
    for (; 3 * x + 16 <= 3 * width; x += 4, source += 12, target += 16) {
        __m128i in = _mm_loadu_si128((const __m128i*)source);
        _mm_storeu_si128((__m128i*)target, _mm_shuffle_epi8(in, spread));
    }
    for (; x < width; x++, source += 3, target += 4) {
        target[0] = (char)source[0];
        target[1] = (char)source[1];
        target[2] = (char)source[2];
        target[3] = 0;
    }
}

// The bare loop: a tick copies the frame area up by `rows`, reads rows x stride bytes from
// the file in turn (starting over at its end), puts them into shared-memory images as the
// frame shows them (the first row read at the bottom) and puts the strip. The images are
// two of the program's slice size that take turns, as the program's do: a frame-sized image of 27 MB
// at 4K costs the loop more than the whole program's tick (its pixels leave the caches
// before the server reads them). A strip of up to kSmallPutBytes goes through a plain
// image instead, as the program's does.
int RunBareLoop(Window window, int rows, int delayMs, const char* path) {
    Display* display = XOpenDisplay(nullptr);
    int file = open(path, O_RDONLY);
    if (!display || file < 0) return 1;
    Visual* visual = DefaultVisual(display, 0);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    RECT frame = FrameRectFor(attributes.width, attributes.height, 80, 100);
    int w = frame.right - frame.left;
    int h = frame.bottom - frame.top;
    int stride = RowStride(w, 4);
    rows = rows < h ? rows : h;
    int keep = h - rows;
    int sliceRows = ImageSliceBytes(w, h) / (4 * w);
    sliceRows = sliceRows < 1 ? 1 : sliceRows > h ? h : sliceRows;
    XShmSegmentInfo segments[2] = {};
    XImage* images[2];
    bool busy[2] = {false, false};
    for (int i = 0; i < 2; i++) {
        images[i] = XShmCreateImage(display, visual, DefaultDepth(display, 0), ZPixmap, nullptr, &segments[i],
                                    (unsigned)w, (unsigned)sliceRows);
        XImage* image = images[i];
        if (!image || image->bits_per_pixel != 32 || image->byte_order != LSBFirst || visual->blue_mask != 0xff ||
            visual->green_mask != 0xff00 || visual->red_mask != 0xff0000) {
            fprintf(stderr, "bare loop: not the usual 24-bit visual\n");
            return 1;
        }
        segments[i].shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * sliceRows, IPC_CREAT | 0600);
        segments[i].shmaddr = image->data = (char*)shmat(segments[i].shmid, nullptr, 0);
        XShmAttach(display, &segments[i]);
        XSync(display, False);
        shmctl(segments[i].shmid, IPC_RMID, nullptr);
    }
    // A small strip goes through a plain image, sent with the request, as the program
    // sends it: cheaper for the server than a shared put and its completion event.
    XImage* small = nullptr;
    if ((long long)4 * w * rows <= kSmallPutBytes) {
        small = XCreateImage(display, visual, DefaultDepth(display, 0), ZPixmap, 0, nullptr, (unsigned)w,
                             (unsigned)rows, 32, 0);
        if (!small) return 1;
        small->data = (char*)calloc((size_t)small->bytes_per_line * rows, 1);
        if (!small->data) return 1;
    }
    std::vector<unsigned char> strip((size_t)stride * rows);
    GC gc = XCreateGC(display, window, 0, nullptr);
    int completion = XShmGetEventBase(display) + ShmCompletion;
    auto completed = [&](const XEvent& event) {
        for (int i = 0; i < 2; i++) {
            if (((const XShmCompletionEvent&)event).shmseg == segments[i].shmseg) busy[i] = false;
        }
    };
    int next = 0;
    double due = Seconds() + delayMs / 1000.0;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == completion) completed(event);
        }
        double now = Seconds();
        if (now >= due) {
            size_t got = 0;
            while (got < strip.size()) {
                ssize_t n = read(file, strip.data() + got, strip.size() - got);
                if (n < 0) return 1;
                if (n == 0) lseek(file, 0, SEEK_SET);
                got += (size_t)n;
            }
            if (keep > 0) {
                XCopyArea(display, window, window, gc, frame.left, frame.top + rows, (unsigned)w, (unsigned)keep,
                          frame.left, frame.top);
            }
            // Frame rows keep .. h-1, a slice at a time (a small strip is one piece); frame
            // row y shows the strip's row h-1-y.
            for (int top = keep; top < h; top += sliceRows) {
                int n = h - top < sliceRows ? h - top : sliceRows;
                while (!small && busy[next]) {
                    XEvent event;
                    XIfEvent(display, &event,
                             [](Display*, XEvent* e, XPointer type) { return e->type == *(int*)type ? True : False; },
                             (XPointer)&completion);
                    completed(event);
                }
                XImage* image = small ? small : images[next];
                for (int j = 0; j < n; j++) {
                    PlainPixels(strip.data() + (size_t)(h - 1 - (top + j)) * stride,
                                image->data + (size_t)j * image->bytes_per_line, w);
                }
                if (small) {
                    XPutImage(display, window, gc, image, 0, 0, frame.left, frame.top + top, (unsigned)w, (unsigned)n);
                    continue;
                }
                XShmPutImage(display, window, gc, image, 0, 0, frame.left, frame.top + top, (unsigned)w, (unsigned)n,
                             True);
                XFlush(display);  // the server reads this slice while the next rows are made
                busy[next] = true;
                next = 1 - next;
            }
            XFlush(display);
            due += delayMs / 1000.0;
            if (due < now) due = now;
            continue;
        }
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, (int)((due - now) * 1000) + 1);
    }
}

// The bare start program: the window white once, then nothing until it is ended.
int RunBareStart(Window window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, WhitePixel(display, 0));
    XFillRectangle(display, window, gc, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height);
    XSync(display, False);
    for (;;) pause();
}

// The stream position shown in the frame's bottom row: its first four bytes.
long BottomRowNumber(Display* display, Window window, const RECT& frame) {
    RECT row = {frame.left, frame.bottom - 1, frame.left + 2, frame.bottom};
    Picture p = ReadWindow(display, window, row);
    uint32_t a = p.At(0, 0);
    uint32_t b = p.At(1, 0);
    // Pixels are B, G, R bytes: 0xRRGGBB holds bytes 0..2, the next pixel's blue byte 3.
    return (long)((a & 0xFF) | ((a >> 8) & 0xFF) << 8 | ((a >> 16) & 0xFF) << 16 | (b & 0xFF) << 24);
}

struct Measure {
    double cpu = 0;     // processes plus server, seconds
    double frames = 0;  // ticks counted (a mean over the windows), or estimated
    double seconds = 0;
    double PerFrameMs() const { return frames > 0 ? 1000 * cpu / frames : 0; }
    double PerSecond() const { return seconds > 0 ? frames / seconds : 0; }
};

double CpuOf(const std::vector<pid_t>& pids, pid_t server) {
    long long sum = CpuNanoseconds(server);
    for (pid_t pid : pids) sum += CpuNanoseconds(pid);
    return sum / 1e9;
}

// The processes of one side of a comparison, on their own server and windows.
struct Side {
    XServer* server;
    const std::vector<Window>* windows;
    const std::vector<RECT>* frames;
    std::vector<pid_t> pids;
    int rowsPerTick;  // the ticks counted from the screen; 0: taken as the time over the delay
};

// Measures every side for `seconds` after a settling second, all in the same seconds when
// there are several.
std::vector<Measure> MeasureSides(const std::vector<Side>& sides, double seconds, int delayMs) {
    usleep(kSettleMs * 1000);
    size_t n = sides.size();
    std::vector<std::vector<long>> last(n), seen(n);
    for (size_t s = 0; s < n; s++) {
        const Side& side = sides[s];
        last[s].resize(side.windows->size());
        seen[s].resize(side.windows->size());
        for (size_t i = 0; side.rowsPerTick && i < side.windows->size(); i++) {
            last[s][i] = BottomRowNumber(side.server->display, (*side.windows)[i], (*side.frames)[i]);
        }
    }
    std::vector<double> cpu0(n);
    for (size_t s = 0; s < n; s++) cpu0[s] = CpuOf(sides[s].pids, sides[s].server->pid);
    double t0 = Seconds();
    while (Seconds() - t0 < seconds) {
        usleep(kSampleMs * 1000);
        for (size_t s = 0; s < n; s++) {
            const Side& side = sides[s];
            for (size_t i = 0; side.rowsPerTick && i < side.windows->size(); i++) {
                long now = BottomRowNumber(side.server->display, (*side.windows)[i], (*side.frames)[i]);
                seen[s][i] += ((now - last[s][i]) % kFileRows + kFileRows) % kFileRows;
                last[s][i] = now;
            }
        }
    }
    double elapsed = Seconds() - t0;
    std::vector<Measure> measures(n);
    for (size_t s = 0; s < n; s++) {
        Measure& m = measures[s];
        m.seconds = elapsed;
        m.cpu = CpuOf(sides[s].pids, sides[s].server->pid) - cpu0[s];
        if (sides[s].rowsPerTick) {
            double rowsAll = 0;
            for (long count : seen[s]) rowsAll += (double)count;
            m.frames = rowsAll / sides[s].rowsPerTick / (double)sides[s].windows->size();
        } else {
            m.frames = m.seconds * 1000.0 / delayMs;
        }
    }
    return measures;
}

void Stop(const std::vector<pid_t>& pids) {
    for (pid_t pid : pids) kill(pid, SIGTERM);
    for (pid_t pid : pids) waitpid(pid, nullptr, 0);
}

// Runs words[0] on the X server `display` (":N").
pid_t StartProgram(const std::string& display, const std::vector<std::string>& words) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

std::string WindowId(Window window) {
    char id[32];
    snprintf(id, sizeof id, "0x%lx", window);
    return id;
}

// The screen's X server, its monitors and a black window on each.
struct Rig {
    XServer server;
    std::vector<Window> windows;
    std::vector<RECT> frames;  // in window coordinates
};

bool StartRig(Rig* rig, const BenchScreen& screen) {
    if (!StartXServer(&rig->server, screen.xvfb)) return false;
    Display* display = rig->server.display;
    if (screen.monitors.size() > 1) {
        // The monitors the framework makes a window for, as xrandr defines them on Xvfb.
        for (size_t i = 0; i < screen.monitors.size(); i++) {
            const RECT& m = screen.monitors[i];
            char geometry[96];
            int w = m.right - m.left, h = m.bottom - m.top;
            snprintf(geometry, sizeof geometry, "%d/%dx%d/%d+%d+%d", w, w / 4, h, h / 4, (int)m.left, (int)m.top);
            pid_t pid = SpawnQuietly({"xrandr", "--display", rig->server.name, "--setmonitor",
                                      "BENCH" + std::to_string(i + 1), geometry, i == 0 ? "screen" : "none"});
            int status = 0;
            if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
        }
    }
    for (const RECT& m : screen.monitors) {
        XSetWindowAttributes attributes = {};
        attributes.override_redirect = True;
        attributes.background_pixel = 0;
        Window window = XCreateWindow(display, DefaultRootWindow(display), m.left, m.top,
                                      (unsigned)(m.right - m.left), (unsigned)(m.bottom - m.top), 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapWindow(display, window);
        rig->windows.push_back(window);
        rig->frames.push_back(FrameIn(m));
    }
    XSync(display, False);
    return true;
}

void ClearWindows(Rig* rig) {
    for (Window window : rig->windows) XClearWindow(rig->server.display, window);
    XSync(rig->server.display, False);
}

std::string self;  // this program, for its bare modes

std::vector<pid_t> StartVellomars(const Rig& rig, const std::string& vellomar, const std::string& folder, int rows,
                                  int delayMs) {
    std::vector<pid_t> pids;
    for (Window window : rig.windows) {
        pids.push_back(StartProgram(rig.server.name, {vellomar, "-window-id", WindowId(window), "-folder", folder, "-delay",
                                     std::to_string(delayMs), "-rows", std::to_string(rows)}));
    }
    return pids;
}

std::vector<pid_t> StartBareLoops(const Rig& rig, const std::string& file, int rows, int delayMs) {
    std::vector<pid_t> pids;
    for (Window window : rig.windows) {
        pids.push_back(StartProgram(rig.server.name, {self, "bare-loop", WindowId(window), std::to_string(rows),
                                     std::to_string(delayMs), file}));
    }
    return pids;
}

// One pair: the program's side and the other, one after the other on the first rig; or,
// side by side, both at once, each on a rig of its own, the rigs swapped from pair to pair
// so that neither side keeps a server. Gives the program's measure first.
template <class Ours, class Theirs>
std::vector<Measure> MeasurePair(std::vector<Rig>& rigs, int pair, double seconds, int delayMs, int oursRows,
                                 int theirsRows, Ours startOurs, Theirs startTheirs) {
    if (rigs.size() < 2) {
        Rig& rig = rigs[0];
        ClearWindows(&rig);
        Side ours = {&rig.server, &rig.windows, &rig.frames, startOurs(rig), oursRows};
        Measure o = MeasureSides({ours}, seconds, delayMs)[0];
        Stop(ours.pids);
        ClearWindows(&rig);
        Side theirs = {&rig.server, &rig.windows, &rig.frames, startTheirs(rig), theirsRows};
        Measure t = MeasureSides({theirs}, seconds, delayMs)[0];
        Stop(theirs.pids);
        return {o, t};
    }
    Rig& a = rigs[pair % 2];
    Rig& b = rigs[1 - pair % 2];
    ClearWindows(&a);
    ClearWindows(&b);
    Side ours = {&a.server, &a.windows, &a.frames, startOurs(a), oursRows};
    Side theirs = {&b.server, &b.windows, &b.frames, startTheirs(b), theirsRows};
    std::vector<Measure> both = MeasureSides({ours, theirs}, seconds, delayMs);
    Stop(ours.pids);
    Stop(theirs.pids);
    return both;
}

// CPU per tick and steps per second at Rows 1 and full frame, the program's pairs with
// the bare loop's.
void TickPairs(std::vector<Rig>& rigs, const BenchScreen& screen, const std::string& vellomar, const std::string& folder,
               double seconds, int pairs) {
    Rig* rig = &rigs[0];
    const RECT& frame = rig->frames[0];
    int height = frame.bottom - frame.top;
    printf("%s (%zu window%s, frame %dx%d each), Delay 5:\n", screen.name, rig->windows.size(),
           rig->windows.size() > 1 ? "s" : "", (int)(frame.right - frame.left), height);
    const char* onlyRows = getenv("VELLOMAR_BENCH_ROWS");  // "1" or "10000" alone
    for (int rows : {1, 10000}) {
        if (onlyRows && *onlyRows && atoi(onlyRows) != rows) continue;
        int rowsPerTick = rows < height ? rows : height;
        std::vector<double> cpuRatios, stepRatios, ours, bares, oursRate, baresRate;
        for (int pair = 0; pair < pairs; pair++) {
            std::vector<Measure> m = MeasurePair(
                rigs, pair, seconds, 5, rowsPerTick, rowsPerTick,
                [&](const Rig& on) { return StartVellomars(on, vellomar, folder, rows, 5); },
                [&](const Rig& on) { return StartBareLoops(on, folder + "/rows", rows, 5); });
            const Measure& o = m[0];
            const Measure& b = m[1];
            if (o.frames <= 0 || b.frames <= 0) {
                printf("  Rows %-5d pair %d: no ticks seen (vellomar %.0f, bare %.0f)\n", rows, pair + 1, o.frames,
                       b.frames);
                continue;
            }
            cpuRatios.push_back(o.PerFrameMs() / b.PerFrameMs());
            stepRatios.push_back(o.PerSecond() / b.PerSecond());
            ours.push_back(o.PerFrameMs());
            bares.push_back(b.PerFrameMs());
            oursRate.push_back(o.PerSecond());
            baresRate.push_back(b.PerSecond());
            printf("  Rows %-5d pair %d: vellomar %.1f ticks/s %.3f ms/tick; bare %.1f ticks/s %.3f ms/tick\n", rows,
                   pair + 1, o.PerSecond(), o.PerFrameMs(), b.PerSecond(), b.PerFrameMs());
            fflush(stdout);
        }
        // One "ratio" a line, the CPU's: the steps per second are the bare loop's times.
        printf("Rows %-5d %s: steps/s vellomar %.1f, bare %.1f, %.3f times (spread %.3f-%.3f); CPU/tick vellomar "
               "%.3f ms, bare %.3f ms, ratio %.3f (spread %.3f-%.3f, %zu pairs)\n",
               rows, screen.name, Median(oursRate), Median(baresRate), Median(stepRatios), Low(stepRatios),
               High(stepRatios), Median(ours), Median(bares), Median(cpuRatios), Low(cpuRatios), High(cpuRatios),
               cpuRatios.size());
        fflush(stdout);
    }
}

void MemscrollerPairs(std::vector<Rig>& rigs, const BenchScreen& screen, const std::string& vellomar,
                      const std::string& memscroller, const std::string& folder, double seconds, int pairs) {
    const int kDelayMs = 10;
    std::vector<double> ratios, ours, peers;
    for (int pair = 0; pair < pairs; pair++) {
        std::vector<Measure> m = MeasurePair(
            rigs, pair, seconds, kDelayMs, 1, 0,
            [&](const Rig& on) { return StartVellomars(on, vellomar, folder, 1, kDelayMs); },
            [&](const Rig& on) {
                return std::vector<pid_t>{StartProgram(on.server.name, {memscroller, "--window-id",
                                                                        WindowId(on.windows[0]), "--delay",
                                                                        std::to_string(kDelayMs * 1000)})};
            });
        const Measure& o = m[0];
        const Measure& p = m[1];
        if (o.frames <= 0 || p.frames <= 0) continue;
        ratios.push_back(o.PerFrameMs() / p.PerFrameMs());
        ours.push_back(o.PerFrameMs());
        peers.push_back(p.PerFrameMs());
        printf("  memscroller pair %d: memscroller %.3f ms/frame; vellomar %.1f frames/s %.3f ms/frame\n", pair + 1,
               p.PerFrameMs(), o.PerSecond(), o.PerFrameMs());
        fflush(stdout);
    }
    printf("memscroller %s, delay %d ms, Rows 1: CPU/frame memscroller %.3f ms (frames taken as time/delay), "
           "vellomar %.3f ms, ratio %.3f (spread %.3f-%.3f, %zu pairs)\n",
           screen.name, kDelayMs, Median(peers), Median(ours), Median(ratios), Low(ratios), High(ratios),
           ratios.size());
    fflush(stdout);
}

// Seconds from the process's start until the frame's centre is white: the program's
// frame starts white and its first paint shows it; the bare program fills its window.
double TimeToWhite(Rig* rig, const std::vector<std::string>& words) {
    ClearWindows(rig);
    Display* display = rig->server.display;
    const RECT& frame = rig->frames[0];
    RECT centre = {(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2, 0, 0};
    centre.right = centre.left + 1;
    centre.bottom = centre.top + 1;
    double start = Seconds();
    pid_t pid = StartProgram(rig->server.name, words);
    double seen = -1;
    while (Seconds() - start < 30) {
        if (ReadWindow(display, rig->windows[0], centre).At(0, 0) == 0xFFFFFF) {
            seen = Seconds() - start;
            break;
        }
        usleep(500);
    }
    Stop({pid});
    usleep(300000);
    return seen;
}

void StartPairs(Rig* rig, const BenchScreen& screen, const std::string& vellomar, const std::string& tree, int runs) {
    std::vector<double> ours, bares, ratios;
    std::string window = WindowId(rig->windows[0]);
    for (int i = 0; i < runs; i++) {
        double o = TimeToWhite(rig, {vellomar, "-window-id", window, "-folder", tree});
        double b = TimeToWhite(rig, {self, "bare-start", window});
        if (o <= 0 || b <= 0) continue;
        ours.push_back(o);
        bares.push_back(b);
        ratios.push_back(o / b);
        printf("  start %d: vellomar %.4f s, bare %.4f s\n", i + 1, o, b);
        fflush(stdout);
    }
    printf("Start %s, over %s: vellomar %.4f s, bare %.4f s, ratio %.3f (spread %.3f-%.3f, %zu pairs)\n",
           screen.name, tree.c_str(), Median(ours), Median(bares), Median(ratios), Low(ratios), High(ratios),
           ratios.size());
    fflush(stdout);
}

// ---- The small-files case ----

const int kSmallFiles = 20000;
const int kSmallFileBytes = 30;
const int kFilesPerFolder = 100;
const uint32_t kSmallPassBytes = (uint32_t)kSmallFiles * kSmallFileBytes;
const uint32_t kLargeBytes = 32u << 20;

// Bytes [from, from + count) of a stream whose every 4-byte word is its own offset.
std::string OffsetBytes(uint32_t from, uint32_t count) {
    std::string bytes(count, 0);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t offset = from + i;
        bytes[i] = (char)((offset & ~3u) >> (8 * (offset & 3u)));
    }
    return bytes;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

// The files below `folder` in the order the program walks them: each listing's own
// order, a folder entered where its listing reaches it.
void WalkOrder(const std::string& folder, std::vector<std::string>* files) {
    DIR* listing = opendir(folder.c_str());
    if (!listing) return;
    while (struct dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        std::string path = folder + "/" + name;
        struct stat info;
        if (lstat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) WalkOrder(path, files);
        else if (S_ISREG(info.st_mode)) files->push_back(path);
    }
    closedir(listing);
}

// 200 folders of 100 files, made empty first and then filled in the walk's order, so the
// pass is the offset stream.
bool MakeSmallTree(const std::string& root) {
    if (mkdir(root.c_str(), 0755) != 0) return false;
    for (int i = 0; i < kSmallFiles; i++) {
        char name[64];
        snprintf(name, sizeof name, "/d%03d", i / kFilesPerFolder);
        std::string folder = root + name;
        if (i % kFilesPerFolder == 0 && mkdir(folder.c_str(), 0755) != 0) return false;
        snprintf(name, sizeof name, "/f%03d.bin", i % kFilesPerFolder);
        if (!WriteBytes(folder + name, "")) return false;
    }
    std::vector<std::string> files;
    WalkOrder(root, &files);
    if (files.size() != (size_t)kSmallFiles) return false;
    for (size_t i = 0; i < files.size(); i++) {
        if (!WriteBytes(files[i], OffsetBytes((uint32_t)(i * kSmallFileBytes), kSmallFileBytes))) return false;
    }
    return true;
}

bool MakeLargeFile(const std::string& folder) {
    if (mkdir(folder.c_str(), 0755) != 0) return false;
    FILE* file = fopen((folder + "/big").c_str(), "wb");
    if (!file) return false;
    const uint32_t kSlice = 1u << 20;
    bool ok = true;
    for (uint32_t at = 0; ok && at < kLargeBytes; at += kSlice) {
        std::string slice = OffsetBytes(at, kSlice);
        ok = fwrite(slice.data(), 1, slice.size(), file) == slice.size();
    }
    return fclose(file) == 0 && ok;
}

// Where in its pass the frame's bottom row begins, checked against the word after it; -1
// when the row is no row of an offset stream of `passBytes`.
long long BottomRowOffset(Display* display, Window window, const RECT& frame, uint32_t passBytes) {
    RECT row = {frame.left, frame.bottom - 1, frame.left + 3, frame.bottom};
    Picture p = ReadWindow(display, window, row);
    unsigned char b[9];
    for (int i = 0; i < 3; i++) {
        uint32_t pixel = p.At(i, 0);
        b[3 * i] = (unsigned char)pixel;
        b[3 * i + 1] = (unsigned char)(pixel >> 8);
        b[3 * i + 2] = (unsigned char)(pixel >> 16);
    }
    uint32_t first = b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
    uint32_t second = b[4] | b[5] << 8 | b[6] << 16 | (uint32_t)b[7] << 24;
    bool good = first % 4 == 0 && first < passBytes && second == (first + 4) % passBytes;
    return good ? (long long)first : -1;
}

// Rows a second and CPU (program and X server, seconds a second) of the program over
// `folder`, watched from the first row of the stream on.
struct Pace {
    double rowsPerSecond = 0, cpu = 0;
};

Pace WatchSmall(Rig* rig, const std::string& vellomar, const std::string& folder, int width, const RECT& frame,
                uint32_t passBytes, double seconds) {
    ClearWindows(rig);
    Display* display = rig->server.display;
    Window window = rig->windows[0];
    std::vector<pid_t> pids = {StartProgram(rig->server.name, {vellomar, "-window-id", WindowId(window), "-folder",
                                                               folder, "-delay", "5", "-rows", "1", "-width",
                                                               std::to_string(width)})};
    Pace pace;
    int stride = RowStride(frame.right - frame.left, 4);
    double waited = Seconds();
    while (BottomRowOffset(display, window, frame, passBytes) < 0 && Seconds() - waited < 10) usleep(10000);
    usleep(kSettleMs * 1000);
    double cpu0 = CpuOf(pids, rig->server.pid);
    double t0 = Seconds();
    long long last = BottomRowOffset(display, window, frame, passBytes);
    double rows = 0;
    bool lost = last < 0;
    while (!lost && Seconds() - t0 < seconds) {
        usleep(kSampleMs * 1000);
        long long at = BottomRowOffset(display, window, frame, passBytes);
        long long moved = (at - last + passBytes) % passBytes;
        lost = at < 0 || moved % stride != 0;
        rows += (double)(moved / stride);
        last = at;
    }
    double elapsed = Seconds() - t0;
    double cpu = CpuOf(pids, rig->server.pid) - cpu0;
    Stop(pids);
    if (lost) {
        fprintf(stderr, "small files: the bottom row is no row of the stream of %s\n", folder.c_str());
        return pace;
    }
    pace.rowsPerSecond = rows / elapsed;
    pace.cpu = cpu / elapsed;
    return pace;
}

int bareFiles = 0;
void BareWalk(const std::string& folder) {
    DIR* listing = opendir(folder.c_str());
    if (!listing) return;
    char buffer[4096];
    while (struct dirent* entry = readdir(listing)) {
        if (entry->d_name[0] == '.') continue;
        std::string path = folder + "/" + entry->d_name;
        if (entry->d_type == DT_DIR) {
            BareWalk(path);
            continue;
        }
        int file = open(path.c_str(), O_RDONLY);
        if (file < 0) continue;
        if (read(file, buffer, sizeof buffer) >= 0) bareFiles++;
        close(file);
    }
    closedir(listing);
}

double BareFilesPerSecond(const std::string& root) {
    bareFiles = 0;
    double t0 = Seconds();
    BareWalk(root);
    double elapsed = Seconds() - t0;
    return elapsed > 0 ? bareFiles / elapsed : 0;
}

void SmallFilePairs(Rig* rig, const std::string& vellomar, const std::string& data, double seconds, int pairs) {
    std::string small = data + "/small", large = data + "/large";
    if (!MakeSmallTree(small) || !MakeLargeFile(large)) {
        fprintf(stderr, "small files: cannot make %s\n", small.c_str());
        return;
    }
    for (int width : {50, 80}) {
        RECT frame = FrameRectFor(1024, 768, width, 100);
        int stride = RowStride(frame.right - frame.left, 4);
        std::vector<double> rows, cpu, allowed;
        for (int pair = 0; pair < pairs; pair++) {
            Pace l = WatchSmall(rig, vellomar, large, width, frame, kLargeBytes, seconds);
            Pace s = WatchSmall(rig, vellomar, small, width, frame, kSmallPassBytes, seconds);
            double bare = BareFilesPerSecond(small);
            double needed = l.rowsPerSecond * stride / kSmallFileBytes;
            if (l.rowsPerSecond > 0) rows.push_back(s.rowsPerSecond / l.rowsPerSecond);
            if (l.cpu > 0) cpu.push_back(s.cpu / l.cpu);
            if (needed > 0) allowed.push_back(bare / needed);
            printf("  small files width %d%% pair %d: large file %.1f rows/s, CPU %.0f%%; small files %.1f rows/s, "
                   "CPU %.0f%%; bare loop %.0f files/s (%.0f needed)\n",
                   width, pair + 1, l.rowsPerSecond, 100 * l.cpu, s.rowsPerSecond, 100 * s.cpu, bare, needed);
            fflush(stdout);
        }
        printf("Small files 1024x768 width %d%%: rows/s against the large file %.3f (spread %.3f-%.3f); CPU "
               "(program + X) %.3f (spread %.3f-%.3f); the bare loop allows %.3f (spread %.3f-%.3f); %zu pairs\n",
               width, Median(rows), Low(rows), High(rows), Median(cpu), Low(cpu), High(cpu), Median(allowed),
               Low(allowed), High(allowed), rows.size());
        fflush(stdout);
    }
}

// Resident memory at full frame against a peer's, `pairs` alternating runs, each side 3 s
// after its start. A step that never waits for the disk has the next frame read ahead, a
// second copy of the frame bits, so the goals allow two frames: at 4K the peer is the bare
// start program, and the program may hold two frames, the bands (4 bytes a pixel) and
// 2 MiB above it (the ratio: the difference against that); at 1024x768 the peer is
// memscroller, and the program may hold two frames and 256 KiB more than it in all (the
// ratio: the program's against that sum).
void MemoryPairs(Rig* rig, const BenchScreen& screen, const std::string& vellomar, const std::string& folder,
                 const std::string& memscroller, int pairs) {
    const RECT& m = screen.monitors[0];
    const RECT& f = rig->frames[0];
    long w = f.right - f.left, h = f.bottom - f.top;
    long frames = 2 * (long)ImageSize((int)w, (int)h, 4) / 1024;
    bool againstBare = m.right - m.left > 1024;
    long screenPixels = (long)(m.right - m.left) * (m.bottom - m.top);
    long allowed = againstBare ? frames + 4 * (screenPixels - w * h) / 1024 + 2048 : frames + 256;
    std::string window = WindowId(rig->windows[0]);
    std::vector<std::string> peer = againstBare ? std::vector<std::string>{self, "bare-start", window}
                                                : std::vector<std::string>{memscroller, "--window-id", window,
                                                                           "--delay", "10000"};
    std::vector<double> ours, peers, ratios;
    for (int pair = 0; pair < pairs; pair++) {
        ClearWindows(rig);
        std::vector<pid_t> pids = StartVellomars(*rig, vellomar, folder, 10000, 5);
        usleep(3000000);
        long o = ResidentKib(pids[0]);
        Stop(pids);
        ClearWindows(rig);
        pids = {StartProgram(rig->server.name, peer)};
        usleep(3000000);
        long p = ResidentKib(pids[0]);
        Stop(pids);
        if (o <= 0 || p <= 0) continue;
        ours.push_back((double)o);
        peers.push_back((double)p);
        ratios.push_back(againstBare ? (double)(o - p) / allowed : (double)o / (p + allowed));
        printf("  memory %s pair %d: vellomar %ld KiB, %s %ld KiB\n", screen.name, pair + 1, o,
               againstBare ? "bare" : "memscroller", p);
        fflush(stdout);
    }
    if (againstBare) {
        printf("Memory %s, full frame: vellomar %.0f KiB, bare %.0f KiB, difference %.0f KiB; two frames + bands + "
               "2 MiB = %ld KiB; ratio %.3f (spread %.3f-%.3f, %zu pairs)\n",
               screen.name, Median(ours), Median(peers), Median(ours) - Median(peers), allowed, Median(ratios),
               Low(ratios), High(ratios), ratios.size());
    } else {
        printf("Memory %s, full frame: vellomar %.0f KiB, memscroller %.0f KiB; memscroller + two frames + 256 KiB "
               "= %.0f KiB; ratio %.3f (spread %.3f-%.3f, %zu pairs)\n",
               screen.name, Median(ours), Median(peers), Median(peers) + allowed, Median(ratios), Low(ratios),
               High(ratios), ratios.size());
    }
    fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 6 && strcmp(argv[1], "bare-loop") == 0) {
        return RunBareLoop(strtoul(argv[2], nullptr, 0), atoi(argv[3]), atoi(argv[4]), argv[5]);
    }
    if (argc >= 3 && strcmp(argv[1], "bare-start") == 0) return RunBareStart(strtoul(argv[2], nullptr, 0));
    if (argc < 5) {
        fprintf(stderr, "usage: x11_bench VELLOMAR MEMSCROLLER DATA_FOLDER TREE [seconds [pairs]]\n");
        return 2;
    }
    self = ThisProgram();
    if (self.empty()) return 1;
    const std::string vellomar = argv[1];
    const std::string memscroller = argv[2];
    const std::string data = argv[3];
    const std::string tree = argv[4];
    double seconds = argc > 5 ? atof(argv[5]) : 5;
    int pairs = argc > 6 ? atoi(argv[6]) : 7;
    const char* only = getenv("VELLOMAR_BENCH_SCREENS");  // a name to run one screen alone
    const char* parts = getenv("VELLOMAR_BENCH_PARTS");   // "start", "memory", "ticks" or "small" alone
    auto runs = [parts](const char* part) { return !parts || strstr(parts, part); };
    // The two sides of a tick pair at once, each with an X server of its own.
    const char* together = getenv("VELLOMAR_BENCH_SIDE_BY_SIDE");
    bool sideBySide = together && *together && strcmp(together, "0") != 0;
    setenv("HOME", data.c_str(), 1);  // no framework settings there: no desktop grab
    setenv("XDG_CONFIG_HOME", data.c_str(), 1);

    const BenchScreen screens[] = {
        {"1024x768", "1024x768x24", {{0, 0, 1024, 768}}},
        {"3840x2160", "3840x2160x24", {{0, 0, 3840, 2160}}},
        {"2 x 2560x1440", "5120x1440x24", {{0, 0, 2560, 1440}, {2560, 0, 5120, 1440}}},
    };
    for (size_t s = 0; s < sizeof screens / sizeof screens[0]; s++) {
        const BenchScreen& screen = screens[s];
        if (only && !strstr(only, screen.name)) continue;
        std::string folder = data + "/screen" + std::to_string(s);
        RECT frame = FrameIn(screen.monitors[0]);
        mkdir(folder.c_str(), 0755);
        if (!MakeCountingFile(folder + "/rows", frame.right - frame.left)) {
            fprintf(stderr, "cannot write %s\n", folder.c_str());
            return 1;
        }
        std::vector<Rig> rigs(sideBySide ? 2 : 1);
        for (Rig& rig : rigs) {
            if (!StartRig(&rig, screen)) {
                fprintf(stderr, "the X server for %s did not start\n", screen.name);
                return 1;
            }
        }
        Rig& rig = rigs[0];
        if (runs("ticks")) TickPairs(rigs, screen, vellomar, folder, seconds, pairs);
        if (s == 0 && runs("ticks")) MemscrollerPairs(rigs, screen, vellomar, memscroller, folder, seconds, pairs);
        if (s == 0 && runs("small")) SmallFilePairs(&rig, vellomar, folder, seconds, pairs);
        if (s == 0 && runs("memory")) MemoryPairs(&rig, screen, vellomar, folder, memscroller, 5);
        if (screen.monitors.size() == 1 && screen.monitors[0].right == 3840) {
            if (runs("start")) StartPairs(&rig, screen, vellomar, tree, 11);
            if (runs("memory")) MemoryPairs(&rig, screen, vellomar, folder, memscroller, 5);
        }
        for (Rig& each : rigs) StopXServer(&each.server);
        unlink((folder + "/rows").c_str());
    }
    return 0;
}
