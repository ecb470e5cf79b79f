// Steps per second and CPU per tick of the real saver against a bare program that does
// the least a tick can: scroll the same rect by the same rows and paint the same strip.
//   SaverBench.exe [seconds]          runs both and prints the ratios
//   SaverBench.exe baseline R S OUT   the bare program (R rows, S seconds, count to OUT)
// CPU is read from /proc (through Wine's Z: drive) for the drawing process, the X server
// and the wineserver: most of a tick's cost lies outside the program itself.
#include "platform/Platform.h"
#include "platform/testing/TestDrive.h"
#include "tests/support/SaverDriver.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

const RECT kFrame = {102, 0, 921, 768};
const int kFrameW = 819, kFrameH = 768, kStride = 2460;

struct Baseline {
    int rows;
    long ticks;
    std::vector<unsigned char> bits;
} base;

LRESULT CALLBACK BaselineProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER: {
        // The same move as the saver's step: a copy on the window's DC, then the strip.
        int rows = base.rows < kFrameH ? base.rows : kFrameH;
        int keep = kFrameH - rows;
        if (keep > 0) {
            HDC dc = GetDC(window);
            BitBlt(dc, kFrame.left, kFrame.top, kFrameW, keep, dc, kFrame.left, kFrame.top + rows, SRCCOPY);
            ReleaseDC(window, dc);
        }
        RECT strip = {kFrame.left, kFrame.bottom - rows, kFrame.right, kFrame.bottom};
        InvalidateRect(window, &strip, FALSE);
        ++base.ticks;
        UpdateWindow(window);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT part;
        if (IntersectRect(&part, &kFrame, &ps.rcPaint)) {
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = kFrameW;
            info.bmiHeader.biHeight = kFrameH;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 24;
            int w = part.right - part.left, h = part.bottom - part.top;
            StretchDIBits(dc, part.left, part.top, w, h, part.left - kFrame.left,
                          kFrameH - (part.top - kFrame.top) - h, w, h, base.bits.data(), &info,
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

int RunBaseline(int rows, int seconds, const char* out) {
    base.rows = rows;
    base.bits.assign((size_t)kStride * kFrameH, 0x5A);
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
    FILE* f = fopen(out, "w");
    if (f) {
        fprintf(f, "%ld\n", base.ticks);
        fclose(f);
    }
    return 0;
}

// --- /proc through Z: ---------------------------------------------------------------

std::string ReadWhole(const std::string& path) {
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

// Unix pids whose command line contains `needle` (and, when given, whose environment
// contains `environment`).
std::vector<int> FindUnixProcesses(const char* needle, const std::string& environment) {
    std::vector<int> pids;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("Z:\\proc\\*", &data);
    if (find == INVALID_HANDLE_VALUE) return pids;
    do {
        int pid = atoi(data.cFileName);
        if (pid <= 0) continue;
        std::string dir = std::string("Z:\\proc\\") + data.cFileName;
        std::string cmd = ReadWhole(dir + "\\cmdline");
        for (char& c : cmd) if (!c) c = ' ';
        if (cmd.find(needle) == std::string::npos) continue;
        if (!environment.empty()) {
            std::string env = ReadWhole(dir + "\\environ");
            if (env.find(environment) == std::string::npos) continue;
        }
        pids.push_back(pid);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return pids;
}

// utime + stime in clock ticks.
long long CpuTicks(int pid) {
    std::string stat = ReadWhole("Z:\\proc\\" + std::to_string(pid) + "\\stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    // Fields after the command: state is field 3; utime and stime are fields 14 and 15.
    const char* p = stat.c_str() + close + 2;
    long long utime = 0, stime = 0;
    for (int field = 3; field <= 15 && *p; ++field) {
        if (field == 14) utime = atoll(p);
        if (field == 15) stime = atoll(p);
        p = strchr(p, ' ');
        if (!p) break;
        ++p;
    }
    return utime + stime;
}

long long CpuOf(const std::vector<int>& pids) {
    long long sum = 0;
    for (int pid : pids) sum += CpuTicks(pid);
    return sum;
}

std::string Prefix() {
    const char* run = getenv("VELLOMAR_RUN_DIR");
    return run ? std::string("WINEPREFIX=") + run : std::string();
}

std::vector<int> ServerProcesses() {
    std::vector<int> pids = FindUnixProcesses("wineserver", Prefix());
    // run-bench starts the X server itself and names it.
    const char* xvfb = getenv("VELLOMAR_BENCH_XVFB_PID");
    if (xvfb && atoi(xvfb) > 0) pids.push_back(atoi(xvfb));
    return pids;
}

std::string ExeDir() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    return p.substr(0, p.find_last_of('\\') + 1);
}

bool Launch(const std::string& line, PROCESS_INFORMATION* pi) {
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    return CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                          pi) != 0;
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
    double ticksPerSecond;
    double cpuPerTick;  // clock ticks of CPU per step
};

Measure RunSaver(int rows, int seconds, const std::string& stream) {
    Measure m = {0, 0};
    TestSettings settings;
    settings.delay = "5";
    std::string rowsText = std::to_string(rows);
    settings.rows = rowsText.c_str();
    SaverRun run;
    if (!WriteSettings(settings) || !StartSaver("/s", &run)) {
        fprintf(stderr, "bench: the saver did not start\n");
        EndSaver(&run);
        return m;
    }
    Sleep(500);
    std::vector<int> pids = ServerProcesses();
    for (int pid : FindUnixProcesses("VELLOMAR.SCR", Prefix())) pids.push_back(pid);
    // The stream wraps every few full frames, so the bottom row is sampled often enough
    // (fewer than 8 steps apart) that each move forward is known modulo the pass.
    const size_t period = stream.size();
    long long cpu0 = CpuOf(pids);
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
    long long cpu1 = CpuOf(pids);
    DWORD t1 = GetTickCount();
    SendKey('X');
    WaitForExit(&run, 10000);
    EndSaver(&run);

    // Each step brings Rows rows; the bottom row is the first row of the newest strip.
    if (lost) {
        fprintf(stderr, "bench: the bottom row is not in the stream\n");
        return m;
    }
    double steps = moved / ((double)kStride * (rows < kFrameH ? rows : kFrameH));
    m.ticksPerSecond = steps / ((t1 - t0) / 1000.0);
    m.cpuPerTick = steps > 0 ? (double)(cpu1 - cpu0) / steps : 0;
    return m;
}

Measure RunBaseline(int rows, int seconds) {
    std::string out = ExeDir() + "baseline-count.txt";
    PROCESS_INFORMATION pi = {};
    Measure m = {0, 0};
    char line[600];
    snprintf(line, sizeof line, "\"%sSaverBench.exe\" baseline %d %d \"%s\"", ExeDir().c_str(),
             rows, seconds + 1, out.c_str());
    if (!Launch(line, &pi)) return m;
    Sleep(500);
    std::vector<int> pids = ServerProcesses();
    for (int pid : FindUnixProcesses("SaverBench.exe baseline", Prefix())) pids.push_back(pid);
    long long cpu0 = CpuOf(pids);
    Sleep(seconds * 1000);
    long long cpu1 = CpuOf(pids);
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    long total = atol(ReadWhole(out).c_str());
    // The count covers the whole run (seconds + 1); scale to the measured window.
    double perSecond = total / (seconds + 1.0);
    m.ticksPerSecond = perSecond;
    m.cpuPerTick = perSecond > 0 ? (cpu1 - cpu0) / (perSecond * seconds) : 0;
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && strcmp(argv[1], "baseline") == 0)
        return RunBaseline(atoi(argv[2]), atoi(argv[3]), argv[4]);
    int seconds = argc >= 2 ? atoi(argv[1]) : 5;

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
    // Full frame: 10000 rows, so the stream must hold many frames.
    for (int rows : {1, 10000}) {
        Measure s = RunSaver(rows, seconds, stream);
        Measure b = RunBaseline(rows, seconds);
        printf("rows %5d  saver %.1f steps/s, bare %.1f ticks/s, ratio %.3f;  CPU/tick saver "
               "%.3f, bare %.3f clock ticks, ratio %.3f\n",
               rows, s.ticksPerSecond, b.ticksPerSecond,
               b.ticksPerSecond ? s.ticksPerSecond / b.ticksPerSecond : 0, s.cpuPerTick,
               b.cpuPerTick, b.cpuPerTick ? s.cpuPerTick / b.cpuPerTick : 0);
    }
    return 0;
}
