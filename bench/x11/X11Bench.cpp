// CPU of the Linux program against two references, each on the same X server of its own
// (1024x768x24), in the same 1024x768 window, measured as the program plus the X server
// (most of a tick's work is the server's copy and put):
//   - CPU per tick against a bare Xlib loop that does the least a tick can: the same
//     copy of the frame area up by Rows rows and the same shared-memory put of the strip,
//     with no stream, no frame bits and no conversion (Rows 1 and a whole frame, Delay 5);
//   - CPU per frame against the framework's memscroller at the same delay.
//   x11_bench VELLOMAR MEMSCROLLER DATA_FOLDER [seconds]
// The bare loop runs in a child process of the benchmark and counts its ticks in memory
// shared with it.
// Ticks of the program are counted from the screen: the folder holds one file of rows of
// the frame's stride that each begin with their number, so the frame's bottom row tells
// how many rows the stream has given.
#include "tests/x11/X11Rig.h"

#include "core/FrameBits.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const int kScreenWidth = 1024;
const int kScreenHeight = 768;
const int kFileRows = 16384;  // rows of the counting file (40 MB); the count wraps at this
const int kSampleMs = 40;     // often enough that a whole frame a tick cannot wrap between samples

double Seconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// User and system CPU of a process, in seconds.
double CpuOf(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE* file = fopen(path, "r");
    if (!file) return 0;
    char text[1024] = {};
    size_t got = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[got] = 0;
    const char* after = strrchr(text, ')');
    unsigned long user = 0, system = 0;
    // Fields after the name: state, then 10 more, then utime and stime.
    sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system);
    return (double)(user + system) / (double)sysconf(_SC_CLK_TCK);
}

RECT Frame() {
    return FrameRectFor(kScreenWidth, kScreenHeight, 80, 100);
}

// The bare loop: the same copy and put a tick of the program makes, and nothing else.
int RunBaseline(const char* displayName, Window window, int rows, int delayMs, long* ticks) {
    Display* display = XOpenDisplay(displayName);
    if (!display) return 1;
    RECT frame = Frame();
    int w = frame.right - frame.left;
    int h = frame.bottom - frame.top;
    rows = rows < h ? rows : h;
    int keep = h - rows;
    XShmSegmentInfo segment = {};
    XImage* image = XShmCreateImage(display, DefaultVisual(display, 0), DefaultDepth(display, 0), ZPixmap,
                                    nullptr, &segment, (unsigned)w, (unsigned)h);
    segment.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * h, IPC_CREAT | 0600);
    segment.shmaddr = image->data = (char*)shmat(segment.shmid, nullptr, 0);
    XShmAttach(display, &segment);
    XSync(display, False);
    shmctl(segment.shmid, IPC_RMID, nullptr);
    memset(image->data, 0x5A, (size_t)image->bytes_per_line * h);
    GC gc = XCreateGC(display, window, 0, nullptr);
    int completion = XShmGetEventBase(display) + ShmCompletion;
    bool busy = false;
    double next = Seconds() + delayMs / 1000.0;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == completion) busy = false;
        }
        double now = Seconds();
        if (now >= next) {
            if (keep > 0) {
                XCopyArea(display, window, window, gc, frame.left, frame.top + rows, (unsigned)w, (unsigned)keep,
                          frame.left, frame.top);
            }
            while (busy) {
                XEvent event;
                XIfEvent(display, &event, [](Display*, XEvent* e, XPointer type) { return e->type == *(int*)type ? True : False; },
                         (XPointer)&completion);
                busy = false;
            }
            XShmPutImage(display, window, gc, image, 0, keep, frame.left, frame.top + keep, (unsigned)w,
                         (unsigned)rows, True);
            busy = true;
            XFlush(display);
            ++*ticks;
            next += delayMs / 1000.0;
            if (next < now) next = now;
            continue;
        }
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, (int)((next - now) * 1000) + 1);
    }
}

// The stream position shown in the frame's bottom row: its first four bytes.
long BottomRowNumber(Display* display, Window window) {
    RECT frame = Frame();
    RECT row = {frame.left, frame.bottom - 1, frame.left + 2, frame.bottom};
    Picture p = ReadWindow(display, window, row);
    uint32_t a = p.At(0, 0);
    uint32_t b = p.At(1, 0);
    // Pixels are B, G, R bytes: 0xRRGGBB holds bytes 0..2, the next pixel's blue byte 3.
    return (long)((a & 0xFF) | ((a >> 8) & 0xFF) << 8 | ((a >> 16) & 0xFF) << 16 | (b & 0xFF) << 24);
}

struct Measure {
    double cpu;     // program plus server, seconds
    double frames;  // ticks counted, or estimated
    double seconds;
};

// Runs `pid` on the server for a settling second, then `seconds` measured; `countRows`
// counts ticks from the screen (rows per tick given), `shared` from the bare loop's count,
// and with neither the frames are the time over the delay.
Measure MeasureRun(XServer* server, Window window, pid_t pid, double seconds, int rowsPerTick, long* shared,
                   int delayMs) {
    usleep(1000000);
    Display* display = server->display;
    long rowsSeen = 0;
    long last = rowsPerTick ? BottomRowNumber(display, window) : 0;
    long ticks0 = shared ? *shared : 0;
    double cpu0 = CpuOf(pid) + CpuOf(server->pid);
    double t0 = Seconds();
    while (Seconds() - t0 < seconds) {
        usleep(kSampleMs * 1000);
        if (rowsPerTick) {
            long now = BottomRowNumber(display, window);
            rowsSeen += ((now - last) % kFileRows + kFileRows) % kFileRows;
            last = now;
        }
    }
    double elapsed = Seconds() - t0;
    Measure m;
    m.cpu = CpuOf(pid) + CpuOf(server->pid) - cpu0;
    m.seconds = elapsed;
    m.frames = rowsPerTick ? (double)rowsSeen / rowsPerTick
               : shared    ? (double)(*shared - ticks0)
                           : elapsed * 1000.0 / delayMs;
    return m;
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

pid_t StartProgram(const std::vector<std::string>& words) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

bool MakeCountingFile(const std::string& folder) {
    RECT frame = Frame();
    int stride = RowStride(frame.right - frame.left, 4);
    std::string path = folder + "/rows";
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    std::vector<unsigned char> row((size_t)stride, 0x40);
    for (uint32_t i = 0; i < (uint32_t)kFileRows; i++) {
        memcpy(row.data(), &i, 4);
        fwrite(row.data(), 1, row.size(), file);
    }
    return fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: x11_bench VELLOMAR MEMSCROLLER DATA_FOLDER [seconds]\n");
        return 2;
    }
    const std::string vellomar = argv[1];
    const std::string memscroller = argv[2];
    const std::string folder = argv[3];
    double seconds = argc > 4 ? atof(argv[4]) : 5;
    if (!MakeCountingFile(folder)) {
        fprintf(stderr, "cannot write %s\n", folder.c_str());
        return 1;
    }
    XServer server;
    if (!StartXServer(&server, "1024x768x24")) {
        fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    Display* display = server.display;
    XSetWindowAttributes attributes = {};
    attributes.override_redirect = True;
    attributes.background_pixel = 0;
    Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, kScreenWidth, kScreenHeight, 0,
                                  CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                  &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    char id[32];
    snprintf(id, sizeof id, "0x%lx", window);
    // The bare loop's tick count, in memory shared with it across the fork.
    long* shared = (long*)mmap(nullptr, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    setenv("HOME", folder.c_str(), 1);  // no framework settings there: no desktop grab
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    setenv("DISPLAY", server.name.c_str(), 1);

    RECT frame = Frame();
    int height = frame.bottom - frame.top;
    printf("CPU per tick, vellomar + X server against a bare Xlib loop (Delay 5, %dx%d frame):\n",
           frame.right - frame.left, height);
    for (int rows : {1, 10000}) {
        int rowsPerTick = rows < height ? rows : height;
        *shared = 0;
        pid_t bare = fork();
        if (bare == 0) {
            _exit(RunBaseline(server.name.c_str(), window, rows, 5, shared));
        }
        Measure b = MeasureRun(&server, window, bare, seconds, 0, shared, 5);
        Stop(bare);
        pid_t ours = StartProgram({vellomar, "-window-id", id, "-folder", folder, "-delay", "5", "-rows",
                                   std::to_string(rows)});
        Measure o = MeasureRun(&server, window, ours, seconds, rowsPerTick, nullptr, 5);
        Stop(ours);
        printf("  Rows %-5d  bare %.0f ticks/s %.3f ms/tick   vellomar %.0f ticks/s %.3f ms/tick   ratio %.3f\n",
               rows, b.frames / b.seconds, 1000 * b.cpu / b.frames, o.frames / o.seconds, 1000 * o.cpu / o.frames,
               (o.cpu / o.frames) / (b.cpu / b.frames));
    }

    const int kDelayMs = 10;
    printf("CPU per frame, vellomar + X server against memscroller + X server (delay %d ms, %dx%d window):\n",
           kDelayMs, kScreenWidth, kScreenHeight);
    pid_t peer = StartProgram({memscroller, "--window-id", id, "--delay", std::to_string(kDelayMs * 1000)});
    Measure p = MeasureRun(&server, window, peer, seconds, 0, nullptr, kDelayMs);
    Stop(peer);
    pid_t ours = StartProgram({vellomar, "-window-id", id, "-folder", folder, "-delay", std::to_string(kDelayMs),
                               "-rows", "1"});
    Measure o = MeasureRun(&server, window, ours, seconds, 1, nullptr, kDelayMs);
    Stop(ours);
    printf("  memscroller %.3f ms/frame (frames taken as time/delay)   vellomar %.0f frames/s %.3f ms/frame"
           "   ratio %.3f\n",
           1000 * p.cpu / p.frames, o.frames / o.seconds, 1000 * o.cpu / o.frames,
           (o.cpu / o.frames) / (p.cpu / p.frames));
    StopXServer(&server);
    return 0;
}
