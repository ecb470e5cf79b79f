// Steps per second and CPU per tick of the real saver against a bare program that does
// the least a tick can: move the same rect by the same rows, read as many bytes per tick
// from the same kind of file and paint them as the same strip. On the screen Wine shows
// (run-bench gives it 1024x768, 3840x2160 and two 2560x1440 monitors): the frame is laid
// out on the primary monitor, the bare window covers every monitor as the saver's does.
//   saver_bench.exe [seconds [pairs]]    alternates the two, pairs times each way, and
//                                        prints the median ratios and their spread
//   saver_bench.exe baseline R S         the bare program (R rows, S seconds)
// CPU is read from /proc (through Wine's Z: drive) for the drawing process, the X server
// and the wineserver: most of a tick's cost lies outside the program itself. Both runs
// are watched the same way (a read of the frame's bottom row every 40 ms), so that the
// watching costs both the same. The drive holds one file of rows of the frame's stride
// that each begin with their number: the bottom row tells how many rows have come.
#include "core/FrameBits.h"
#include "core/FrameLayout.h"
#include "platform/Platform.h"
#include "platform/testing/TestDrive.h"
#include "bench/saver/UnixProcesses.h"
#include "tests/support/SaverDriver.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

const int kFileRows = 16384;  // rows of the counting file; the count wraps at this
const BYTE kFill = 0x40;      // the rest of each row

// Where the saver puts the frame on this screen, and the window that covers every monitor.
struct Geometry {
    RECT frame;
    int width, height, stride;
    RECT window;
} g;

void FindGeometry() {
    RECT primary = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    g.frame = LayoutFrameRectIn(primary, 80, 100);
    g.width = g.frame.right - g.frame.left;
    g.height = g.frame.bottom - g.frame.top;
    g.stride = RowStride(g.width, 4);
    int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    g.window = {x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

struct Baseline {
    int rows;
    std::vector<unsigned char> strip;  // the newest rows, bottom-up like the frame bits
    HFILE file;                        // the drive's file, read in turn like the stream
} base;

// The new rows' bytes, as the saver's step reads them: from the file, in turn, starting
// over at its end. The bench reads the bottom row off the screen to count the steps, so
// the bare program shows real bytes too.
void ReadStrip() {
    LONG want = (LONG)base.strip.size();
    LONG got = _hread(base.file, base.strip.data(), want);
    if (got < want) {
        if (got < 0) got = 0;
        _llseek(base.file, 0, FILE_BEGIN);
        _hread(base.file, base.strip.data() + got, want - got);
    }
}

LRESULT CALLBACK BaselineProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    int rows = base.rows < g.height ? base.rows : g.height;
    const RECT& frame = g.frame;
    switch (message) {
    case WM_TIMER: {
        // The same move as the saver's step: a copy on the window's DC, then the strip.
        int keep = g.height - rows;
        if (keep > 0) {
            HDC dc = GetDC(window);
            BitBlt(dc, frame.left, frame.top, g.width, keep, dc, frame.left, frame.top + rows, SRCCOPY);
            ReleaseDC(window, dc);
        }
        ReadStrip();
        RECT strip = {frame.left, frame.bottom - rows, frame.right, frame.bottom};
        InvalidateRect(window, &strip, FALSE);
        UpdateWindow(window);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT strip = {frame.left, frame.bottom - rows, frame.right, frame.bottom}, part;
        if (IntersectRect(&part, &strip, &ps.rcPaint)) {
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = g.width;
            info.bmiHeader.biHeight = rows;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 24;
            int w = part.right - part.left, h = part.bottom - part.top;
            StretchDIBits(dc, part.left, part.top, w, h, part.left - strip.left,
                          rows - (part.top - strip.top) - h, w, h, base.strip.data(), &info,
                          DIB_RGB_COLORS, SRCCOPY);
        }
        EndPaint(window, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int RunBaseline(int rows, int seconds) {
    base.rows = rows;
    base.strip.assign((size_t)g.stride * (rows < g.height ? rows : g.height), 0x5A);
    base.file = _lopen("T:\\BIG.BIN", OF_READ);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = BaselineProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VellomarBenchBaseline";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, g.window.left,
                                  g.window.top, g.window.right - g.window.left, g.window.bottom - g.window.top,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    SetTimer(window, 1, 5, nullptr);
    DWORD end = GetTickCount() + seconds * 1000;
    MSG msg;
    while (GetTickCount() < end && GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

long long CpuOf(const std::vector<int>& pids) {
    long long sum = 0;
    for (int pid : pids) sum += CpuNanoseconds(pid);
    return sum;
}

// The number of the stream's row that the frame's bottom row shows (its first four bytes:
// the first pixel's B, G, R and the second's B), or -1 when the row is no counting row.
// One BitBlt, so the row comes from one moment; caught between a scroll and its repaint
// it is the row before, which costs at most one step of the count.
long BottomRowNumber() {
    HDC screen = GetDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, 2, 1, screen, g.frame.left, g.frame.bottom - 1, SRCCOPY);
    GdiFlush();
    const unsigned char* p = static_cast<const unsigned char*>(bits);
    long number = p[0] | p[1] << 8 | p[2] << 16 | (long)p[4] << 24;
    bool counting = p[5] == kFill && p[6] == kFill && number >= 0 && number < kFileRows;
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
    ReleaseDC(nullptr, screen);
    return counting ? number : -1;
}

struct Measure {
    double ticksPerSecond = 0;
    double cpuPerTick = 0;  // ms of CPU per step, all three processes
    double programShare = 0, xShare = 0, wineserverShare = 0;  // of that CPU
};

struct Processes {
    std::vector<int> program, x, wineserver;
};

Processes FindProcesses(const char* program) {
    Processes p;
    p.program = FindUnixProcesses(program, Prefix());
    p.wineserver = FindUnixProcesses("wineserver", Prefix());
    // run-bench starts the X server itself and names it.
    const char* xvfb = getenv("VELLOMAR_BENCH_XVFB_PID");
    if (xvfb && atoi(xvfb) > 0) p.x.push_back(atoi(xvfb));
    return p;
}

struct Cpu {
    long long program, x, wineserver;
};

Cpu CpuNow(const Processes& p) {
    return Cpu{CpuOf(p.program), CpuOf(p.x), CpuOf(p.wineserver)};
}

void Fill(Measure* m, const Cpu& a, const Cpu& b, double steps, double seconds) {
    double program = (double)(b.program - a.program), x = (double)(b.x - a.x),
           server = (double)(b.wineserver - a.wineserver), all = program + x + server;
    m->ticksPerSecond = steps / seconds;
    m->cpuPerTick = steps > 0 ? all / steps / 1e6 : 0;
    if (all > 0) {
        m->programShare = program / all;
        m->xShare = x / all;
        m->wineserverShare = server / all;
    }
}

// Steps and CPU of a program that shows the stream: each step brings Rows rows, and the
// bottom row is the first row of the newest strip, so its number moves by a strip each
// step. The count wraps every few full frames, so the row is read often (fewer than 7
// full-frame steps apart) to know each move modulo the file.
Measure Watch(const char* program, int rows, int seconds) {
    Measure m;
    Processes procs = FindProcesses(program);
    Cpu cpu0 = CpuNow(procs);
    DWORD t0 = GetTickCount();
    long last = BottomRowNumber();
    double moved = 0;
    bool lost = last < 0;
    while (!lost && GetTickCount() - t0 < (DWORD)seconds * 1000) {
        Sleep(40);
        long at = BottomRowNumber();
        if (at < 0) {
            lost = true;
            break;
        }
        moved += (double)((at - last + kFileRows) % kFileRows);
        last = at;
    }
    Cpu cpu1 = CpuNow(procs);
    DWORD t1 = GetTickCount();
    if (lost) {
        fprintf(stderr, "bench: %s: the bottom row is no row of the stream\n", program);
        return m;
    }
    Fill(&m, cpu0, cpu1, moved / (rows < g.height ? rows : g.height), (t1 - t0) / 1000.0);
    return m;
}

Measure RunSaver(int rows, int seconds) {
    TestSettings settings;
    settings.delay = "5";
    std::string rowsText = std::to_string(rows);
    settings.rows = rowsText.c_str();
    SaverRun run;
    if (!WriteSettings(settings) || !StartSaver("/s", &run)) {
        fprintf(stderr, "bench: the saver did not start\n");
        EndSaver(&run);
        return Measure();
    }
    Sleep(500);
    Measure m = Watch("VELLOMAR.SCR", rows, seconds);
    SendKey('X');
    WaitForExit(&run, 10000);
    EndSaver(&run);
    return m;
}

Measure RunBare(int rows, int seconds) {
    PROCESS_INFORMATION pi = {};
    char line[600];
    snprintf(line, sizeof line, "\"%ssaver_bench.exe\" baseline %d %d", ExeDir().c_str(), rows,
             seconds + 2);
    if (!Launch(line, &pi)) return Measure();
    Sleep(500);
    Measure m = Watch("saver_bench.exe baseline", rows, seconds);
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return m;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The counting file: kFileRows rows of the frame's stride, each its number (4 bytes, low
// byte first) and then kFill; written a slice at a time (it is 150 MB at 4K).
bool WriteCountingFile() {
    HFILE file = _lcreat("T:\\BIG.BIN", 0);
    if (file == HFILE_ERROR) return false;
    const int kSlice = 256;
    std::string slice((size_t)g.stride * kSlice, (char)kFill);
    for (int first = 0; first < kFileRows; first += kSlice) {
        for (int i = 0; i < kSlice; i++) {
            uint32_t number = (uint32_t)(first + i);
            memcpy(&slice[(size_t)i * g.stride], &number, 4);
        }
        if (_lwrite(file, slice.data(), (UINT)slice.size()) != (UINT)slice.size()) {
            _lclose(file);
            return false;
        }
    }
    return _lclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && strcmp(argv[1], "baseline") == 0) {
        FindGeometry();
        return RunBaseline(atoi(argv[2]), atoi(argv[3]));
    }
    int seconds = argc >= 2 ? atoi(argv[1]) : 5;
    int pairs = argc >= 3 ? atoi(argv[2]) : 7;

    FindGeometry();
    if (!TestDriveReset('T') || !WriteCountingFile()) {
        fprintf(stderr, "bench: no fixture\n");
        return 1;
    }
    int monitors = GetSystemMetrics(SM_CMONITORS);
    char screen[64];
    snprintf(screen, sizeof screen, "%ldx%ld%s", g.window.right - g.window.left, g.window.bottom - g.window.top,
             monitors > 1 ? " (2 monitors)" : "");
    printf("screen %s, frame %dx%d on the primary monitor\n", screen, g.width, g.height);
    // Full frame: 10000 rows. The two alternate, so that a change of the machine's load
    // falls on both.
    for (int rows : {1, 10000}) {
        std::vector<double> stepRatios, cpuRatios;
        Measure s, b;
        for (int pair = 0; pair < pairs; ++pair) {
            s = RunSaver(rows, seconds);
            b = RunBare(rows, seconds);
            if (b.ticksPerSecond > 0) stepRatios.push_back(s.ticksPerSecond / b.ticksPerSecond);
            if (b.cpuPerTick > 0) cpuRatios.push_back(s.cpuPerTick / b.cpuPerTick);
            printf("  rows %5d pair %d: saver %.1f steps/s, %.3f ms/tick (program %.0f%%, X %.0f%%, "
                   "wineserver %.0f%%); bare %.1f ticks/s, %.3f ms/tick (program %.0f%%, X %.0f%%, "
                   "wineserver %.0f%%)\n",
                   rows, pair + 1, s.ticksPerSecond, s.cpuPerTick, 100 * s.programShare,
                   100 * s.xShare, 100 * s.wineserverShare, b.ticksPerSecond, b.cpuPerTick,
                   100 * b.programShare, 100 * b.xShare, 100 * b.wineserverShare);
            fflush(stdout);
        }
        auto low = [](const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); };
        auto high = [](const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
        printf("rows %5d  %s: saver %.1f steps/s, bare %.1f ticks/s, ratio %.3f;  CPU/tick saver "
               "%.3f, bare %.3f ms, ratio %.3f\n",
               rows, screen, s.ticksPerSecond, b.ticksPerSecond, Median(stepRatios), s.cpuPerTick,
               b.cpuPerTick, Median(cpuRatios));
        printf("rows %5d  %s: spread over %d pairs: steps/s ratio %.3f-%.3f, CPU/tick ratio %.3f-%.3f\n",
               rows, screen, pairs, low(stepRatios), high(stepRatios), low(cpuRatios), high(cpuRatios));
        fflush(stdout);
    }
    return 0;
}
