// Steps per second and CPU per tick of the real saver against a bare program that does
// the least a tick can: move the same rect by the same rows and paint the same strip, and
// at full frame also read as many bytes per tick from the same kind of file.
//   saver_bench.exe [seconds [pairs]]    alternates the two, pairs times each way, and
//                                        prints the median ratios and their spread
//   saver_bench.exe baseline R S         the bare program (R rows, S seconds)
// CPU is read from /proc (through Wine's Z: drive) for the drawing process, the X server
// and the wineserver: most of a tick's cost lies outside the program itself. Both runs
// are watched the same way (a one-row read of the screen every 40 ms), so that the
// watching costs both the same.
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

const RECT kFrame = {102, 0, 921, 768};
const int kFrameW = 819, kFrameH = 768, kStride = 2460;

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
    int rows = base.rows < kFrameH ? base.rows : kFrameH;
    switch (message) {
    case WM_TIMER: {
        // The same move as the saver's step: a copy on the window's DC, then the strip.
        int keep = kFrameH - rows;
        if (keep > 0) {
            HDC dc = GetDC(window);
            BitBlt(dc, kFrame.left, kFrame.top, kFrameW, keep, dc, kFrame.left, kFrame.top + rows, SRCCOPY);
            ReleaseDC(window, dc);
        }
        ReadStrip();
        RECT strip = {kFrame.left, kFrame.bottom - rows, kFrame.right, kFrame.bottom};
        InvalidateRect(window, &strip, FALSE);
        UpdateWindow(window);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT strip = {kFrame.left, kFrame.bottom - rows, kFrame.right, kFrame.bottom}, part;
        if (IntersectRect(&part, &strip, &ps.rcPaint)) {
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = kFrameW;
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
    base.strip.assign((size_t)kStride * (rows < kFrameH ? rows : kFrameH), 0x5A);
    base.file = _lopen("T:\\BIG.BIN", OF_READ);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = BaselineProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VellomarBenchBaseline";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0,
                                  1024, 768, nullptr, nullptr, wc.hInstance, nullptr);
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

// The bottom frame row on the screen, as the B, G, R bytes of the stream. One BitBlt, so
// the row comes from one moment; caught between a scroll and its repaint it is the row
// before, which costs at most one step of the count.
std::string BottomRowBytes() {
    HDC screen = GetDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kFrameW;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, kFrameW, 1, screen, kFrame.left, kFrame.bottom - 1, SRCCOPY);
    GdiFlush();
    std::string row;
    const unsigned char* p = static_cast<const unsigned char*>(bits);
    for (int x = 0; x < kFrameW; ++x) row.append((const char*)p + 4 * x, 3);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
    ReleaseDC(nullptr, screen);
    return row;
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
// bottom row is the first row of the newest strip, so its place in the stream moves by a
// strip each step. The stream wraps every few full frames, so the row is read often
// (fewer than 8 steps apart) to know each move modulo the pass.
Measure Watch(const char* program, int rows, int seconds, const std::string& stream) {
    Measure m;
    Processes procs = FindProcesses(program);
    const size_t period = stream.size();
    Cpu cpu0 = CpuNow(procs);
    DWORD t0 = GetTickCount();
    size_t last = stream.find(BottomRowBytes());
    double moved = 0;
    bool lost = last == std::string::npos;
    while (!lost && GetTickCount() - t0 < (DWORD)seconds * 1000) {
        Sleep(40);
        size_t at = stream.find(BottomRowBytes());
        if (at == std::string::npos) {
            lost = true;
            break;
        }
        moved += (double)((at + period - last) % period);
        last = at;
    }
    Cpu cpu1 = CpuNow(procs);
    DWORD t1 = GetTickCount();
    if (lost) {
        fprintf(stderr, "bench: %s: the bottom row is not in the stream\n", program);
        return m;
    }
    Fill(&m, cpu0, cpu1, moved / ((double)kStride * (rows < kFrameH ? rows : kFrameH)),
         (t1 - t0) / 1000.0);
    return m;
}

Measure RunSaver(int rows, int seconds, const std::string& stream) {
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
    Measure m = Watch("VELLOMAR.SCR", rows, seconds, stream);
    SendKey('X');
    WaitForExit(&run, 10000);
    EndSaver(&run);
    return m;
}

Measure RunBare(int rows, int seconds, const std::string& stream) {
    PROCESS_INFORMATION pi = {};
    char line[600];
    snprintf(line, sizeof line, "\"%ssaver_bench.exe\" baseline %d %d", ExeDir().c_str(), rows,
             seconds + 2);
    if (!Launch(line, &pi)) return Measure();
    Sleep(500);
    Measure m = Watch("saver_bench.exe baseline", rows, seconds, stream);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && strcmp(argv[1], "baseline") == 0) return RunBaseline(atoi(argv[2]), atoi(argv[3]));
    int seconds = argc >= 2 ? atoi(argv[1]) : 5;
    int pairs = argc >= 3 ? atoi(argv[2]) : 7;

    // One big file of distinct bytes, so that any row's place in the stream is unique.
    std::string stream((size_t)16 << 20, '\0');
    uint32_t x = 7;
    for (char& c : stream) {
        x = x * 1664525u + 1013904223u;
        c = (char)(x >> 24);
    }
    if (!TestDriveReset('T') || !TestWriteFile("T:\\BIG.BIN", stream)) {
        fprintf(stderr, "bench: no fixture\n");
        return 1;
    }
    // Full frame: 10000 rows. The two alternate, so that a change of the machine's load
    // falls on both.
    for (int rows : {1, 10000}) {
        std::vector<double> stepRatios, cpuRatios;
        Measure s, b;
        for (int pair = 0; pair < pairs; ++pair) {
            s = RunSaver(rows, seconds, stream);
            b = RunBare(rows, seconds, stream);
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
        printf("rows %5d  saver %.1f steps/s, bare %.1f ticks/s, ratio %.3f;  CPU/tick saver "
               "%.3f, bare %.3f ms, ratio %.3f\n",
               rows, s.ticksPerSecond, b.ticksPerSecond, Median(stepRatios), s.cpuPerTick,
               b.cpuPerTick, Median(cpuRatios));
        printf("rows %5d  spread over %d pairs: steps/s ratio %.3f-%.3f, CPU/tick ratio %.3f-%.3f\n",
               rows, pairs, low(stepRatios), high(stepRatios), low(cpuRatios), high(cpuRatios));
        fflush(stdout);
    }
    return 0;
}
