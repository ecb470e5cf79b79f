// Steps per second and CPU per tick of the real saver against a bare program that does
// the least a tick can: move the same rect by the same rows, read as many bytes per tick
// from the same kind of file and paint them as the same strip. On the screen Wine shows
// (run-bench gives it 1024x768, 3840x2160 and two 2560x1440 monitors): the frame is laid
// out on the primary monitor, the bare window covers every monitor as the saver's does.
//   saver_bench.exe [seconds [pairs]]    alternates the two, pairs times each way, and
//                                        prints the median ratios and their spread
//   saver_bench.exe baseline R S [slices] the bare program (R rows, S seconds); with
//                                        "slices" it paints as the saver does on a 32-bit
//                                        display, through a 32-bit slice (PixelSlice.h)
// VELLOMAR_BENCH_BARE=slices runs the bare program that way: like for like with the
// saver's painting, so that what is left is the saver's own (its reader thread, its two
// frame blocks); by default the bare program paints 24-bit rows, as the least a program
// can write.
// CPU is read from /proc (through Wine's Z: drive) for the drawing process, the X server
// and the wineserver: most of a tick's cost lies outside the program itself. Both runs
// are watched the same way (a read of the frame's bottom row every 40 ms), so that the
// watching costs both the same. The drive holds one file of rows of the frame's stride
// that each begin with their number: the bottom row tells how many rows have come.
//
//   saver_bench.exe small [seconds [pairs]]
// The small-files case: rows a second and CPU of the saver over a drive of 20,000 files
// of 30 bytes against the same saver over one large file (Rows 1, Delay 5, frames 50 %
// and 80 % wide), and the files a second of a bare loop that lists, opens, reads and
// closes the same files on one thread (the floor: no reader of that drive can give bytes
// faster on one thread). Both drives hold a stream in which every 4-byte word is its own
// offset in the pass, so one tree serves every frame width.
#include "bench/support/BenchFigures.h"
#include "core/FrameBits.h"
#include "core/FrameLayout.h"
#include "platform/Platform.h"
#include "platform/testing/TestDrive.h"
#include "bench/saver/UnixProcesses.h"
#include "tests/support/SaverDriver.h"
#include "windows/PixelSlice.h"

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

void FindGeometry(int widthPercent = 80) {
    RECT primary = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    g.frame = LayoutFrameRectIn(primary, widthPercent, 100);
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
    PixelSlice slice;                  // when painting as the saver does; else empty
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
        if (IntersectRect(&part, &strip, &ps.rcPaint) && base.slice.pixels) {
            PaintThroughSlice(&base.slice, dc, base.strip.data(), g.width, rows, part.left, part.top,
                              part.right - part.left, part.bottom - part.top, part.left - strip.left,
                              part.top - strip.top);
        } else if (IntersectRect(&part, &strip, &ps.rcPaint)) {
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

int RunBaseline(int rows, int seconds, bool slices) {
    base.rows = rows;
    if (slices) PixelSliceFit(&base.slice, g.width, kPixelSliceBytes);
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
    const char* bare = getenv("VELLOMAR_BENCH_BARE");
    snprintf(line, sizeof line, "\"%ssaver_bench.exe\" baseline %d %d%s", ExeDir().c_str(), rows,
             seconds + 2, bare && strcmp(bare, "slices") == 0 ? " slices" : "");
    if (!Launch(line, &pi)) return Measure();
    Sleep(500);
    Measure m = Watch("saver_bench.exe baseline", rows, seconds);
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return m;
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


// ---- The small-files case ----

const int kSmallFiles = 20000;
const int kSmallFileBytes = 30;
const int kFilesPerFolder = 100;
const uint32_t kSmallPassBytes = (uint32_t)kSmallFiles * kSmallFileBytes;
const uint32_t kLargeBytes = 32u << 20;  // never kept by the reader: above its 16 MiB

// Byte `offset` of a stream whose every 4-byte word is its own offset, low byte first.
char OffsetByte(uint32_t offset) {
    return (char)((offset & ~3u) >> (8 * (offset & 3u)));
}

std::string OffsetBytes(uint32_t from, uint32_t count) {
    std::string bytes(count, 0);
    for (uint32_t i = 0; i < count; i++) bytes[i] = OffsetByte(from + i);
    return bytes;
}

// T:\d000\f000.bin ... in the order Wine lists them (by upper-cased name): the pass is
// the offset stream, 30 bytes a file.
bool WriteSmallTree() {
    if (!TestDriveReset('T')) return false;
    for (int i = 0; i < kSmallFiles; i++) {
        char path[64];
        if (i % kFilesPerFolder == 0) {
            snprintf(path, sizeof path, "T:\\d%03d", i / kFilesPerFolder);
            if (!TestMakeDir(path)) return false;
        }
        snprintf(path, sizeof path, "T:\\d%03d\\f%03d.bin", i / kFilesPerFolder, i % kFilesPerFolder);
        if (!TestWriteFile(path, OffsetBytes((uint32_t)(i * kSmallFileBytes), kSmallFileBytes))) return false;
    }
    return true;
}

bool WriteLargeFile() {
    if (!TestDriveReset('U')) return false;
    HFILE file = _lcreat("U:\\BIG.BIN", 0);
    if (file == HFILE_ERROR) return false;
    const uint32_t kSlice = 1u << 20;
    for (uint32_t at = 0; at < kLargeBytes; at += kSlice) {
        std::string slice = OffsetBytes(at, kSlice);
        if (_lwrite(file, slice.data(), kSlice) != kSlice) {
            _lclose(file);
            return false;
        }
    }
    return _lclose(file) == 0;
}

// Where in its pass the frame's bottom row begins: the row's first word, checked against
// the word after it; -1 when the row is no row of an offset stream of `passBytes`.
long long BottomRowOffset(uint32_t passBytes) {
    HDC screen = GetDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, 3, 1, screen, g.frame.left, g.frame.bottom - 1, SRCCOPY);
    GdiFlush();
    const unsigned char* p = static_cast<const unsigned char*>(bits);
    // The first three pixels' B, G, R: the row's first nine bytes.
    unsigned char s[9] = {p[0], p[1], p[2], p[4], p[5], p[6], p[8], p[9], p[10]};
    uint32_t first = s[0] | s[1] << 8 | s[2] << 16 | (uint32_t)s[3] << 24;
    uint32_t second = s[4] | s[5] << 8 | s[6] << 16 | (uint32_t)s[7] << 24;
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
    ReleaseDC(nullptr, screen);
    bool good = first % 4 == 0 && first < passBytes && second == (first + 4) % passBytes;
    return good ? (long long)first : -1;
}

struct PaceMeasure {
    double rowsPerSecond = 0;
    double programCpu = 0, wineserverCpu = 0, xCpu = 0;  // parts of a core
};

// Rows a second of the saver over a stream of `passBytes` a pass, at Rows 1: the bottom
// row moves by one stride a row; read every 40 ms, a move is far less than a pass.
// The frame is white until the first bytes come (over the tree, when the reader's first
// read into its ring is done): the watch begins with the first row of the stream.
PaceMeasure WatchOffsets(const char* program, uint32_t passBytes, int seconds) {
    PaceMeasure m;
    Processes procs = FindProcesses(program);
    DWORD waited = GetTickCount();
    while (BottomRowOffset(passBytes) < 0 && GetTickCount() - waited < 10000) Sleep(10);
    Cpu cpu0 = CpuNow(procs);
    DWORD t0 = GetTickCount();
    long long last = BottomRowOffset(passBytes);
    double rows = 0;
    bool lost = last < 0;
    while (!lost && GetTickCount() - t0 < (DWORD)seconds * 1000) {
        Sleep(40);
        long long at = BottomRowOffset(passBytes);
        long long moved = (at - last + passBytes) % passBytes;
        if (at < 0 || moved % g.stride != 0) {
            lost = true;
            break;
        }
        rows += (double)(moved / g.stride);
        last = at;
    }
    Cpu cpu1 = CpuNow(procs);
    double elapsed = (GetTickCount() - t0) / 1000.0;
    if (lost) {
        fprintf(stderr, "bench: %s: the bottom row is no row of the stream\n", program);
        return m;
    }
    m.rowsPerSecond = rows / elapsed;
    m.programCpu = (cpu1.program - cpu0.program) / 1e9 / elapsed;
    m.wineserverCpu = (cpu1.wineserver - cpu0.wineserver) / 1e9 / elapsed;
    m.xCpu = (cpu1.x - cpu0.x) / 1e9 / elapsed;
    return m;
}

// The saver at Rows 1, Delay 5, over `drive`, its frame `width` percent wide. Watched
// from half a second after its start: over the tree, the reader then still walks its
// first two passes, which it gives as it reads them (it gives a pass again from memory
// only from the third).
PaceMeasure RunSaverOver(const char* drive, const char* width, uint32_t passBytes, int seconds) {
    TestSettings settings;
    settings.drive = drive;
    settings.delay = "5";
    settings.rows = "1";
    settings.width = width;
    SaverRun run;
    if (!WriteSettings(settings) || !StartSaver("/s", &run)) {
        fprintf(stderr, "bench: the saver did not start\n");
        EndSaver(&run);
        return PaceMeasure();
    }
    Sleep(500);
    PaceMeasure m = WatchOffsets("VELLOMAR.SCR", passBytes, seconds);
    SendKey('X');
    WaitForExit(&run, 10000);
    EndSaver(&run);
    return m;
}

// The floor: lists each folder of the tree, and opens, reads and closes each file, on
// one thread, for at most `seconds`. Files a second.
struct BareWalk {
    int files = 0;
    DWORD end = 0;
};

bool BareWalkFolder(const std::string& folder, BareWalk* walk) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return true;
    bool goOn = true;
    char buffer[4096];
    do {
        if (data.cFileName[0] == '.') continue;
        std::string path = folder + "\\" + data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            goOn = BareWalkFolder(path, walk);
        } else {
            HFILE file = _lopen(path.c_str(), OF_READ);
            if (file != HFILE_ERROR) {
                _hread(file, buffer, sizeof buffer);
                _lclose(file);
                walk->files++;
            }
            goOn = GetTickCount() < walk->end;
        }
    } while (goOn && FindNextFileA(find, &data));
    FindClose(find);
    return goOn;
}

double BareFilesPerSecond(int seconds) {
    BareWalk walk;
    DWORD start = GetTickCount();
    walk.end = start + seconds * 1000;
    BareWalkFolder("T:", &walk);
    DWORD elapsed = GetTickCount() - start;
    return elapsed > 0 ? walk.files * 1000.0 / elapsed : 0;
}

struct Spread {
    std::vector<double> values;
    void Add(double v) { values.push_back(v); }
    double Median() const { return ::Median(values); }
    double Low() const { return ::Low(values); }
    double High() const { return ::High(values); }
};

int RunSmallFiles(int seconds, int pairs) {
    if (!WriteSmallTree() || !WriteLargeFile()) {
        fprintf(stderr, "bench: no fixture\n");
        return 1;
    }
    for (int width : {50, 80}) {
        FindGeometry(width);
        std::string widthText = std::to_string(width);
        printf("small files: frame %dx%d (stride %d), %d files of %d bytes against one file of %u MiB\n", g.width,
               g.height, g.stride, kSmallFiles, kSmallFileBytes, kLargeBytes >> 20);
        Spread rows, cpu, allowed, atFloor;
        for (int pair = 0; pair < pairs; ++pair) {
            PaceMeasure large = RunSaverOver("U", widthText.c_str(), kLargeBytes, seconds);
            PaceMeasure small = RunSaverOver("T", widthText.c_str(), kSmallPassBytes, seconds);
            double bare = BareFilesPerSecond(seconds);
            double largeCpu = large.programCpu + large.wineserverCpu;
            double smallCpu = small.programCpu + small.wineserverCpu;
            double smallFiles = small.rowsPerSecond * g.stride / kSmallFileBytes;
            double neededFiles = large.rowsPerSecond * g.stride / kSmallFileBytes;
            if (large.rowsPerSecond > 0) rows.Add(small.rowsPerSecond / large.rowsPerSecond);
            if (largeCpu > 0) cpu.Add(smallCpu / largeCpu);
            if (neededFiles > 0) allowed.Add(bare / neededFiles);
            if (bare > 0) atFloor.Add(smallFiles / bare);
            printf("  width %d%% pair %d: large file %.1f rows/s, CPU saver %.0f%% wineserver %.0f%% X %.0f%%; "
                   "small files %.1f rows/s (%.0f files/s), CPU saver %.0f%% wineserver %.0f%% X %.0f%%; "
                   "bare loop %.0f files/s (%.0f needed)\n",
                   width, pair + 1, large.rowsPerSecond, 100 * large.programCpu, 100 * large.wineserverCpu,
                   100 * large.xCpu, small.rowsPerSecond, smallFiles, 100 * small.programCpu,
                   100 * small.wineserverCpu, 100 * small.xCpu, bare, neededFiles);
            fflush(stdout);
        }
        printf("small files width %d%%: rows/s against the large file %.3f (%.3f-%.3f); CPU (saver + wineserver) "
               "%.3f (%.3f-%.3f); the bare loop allows %.3f (%.3f-%.3f); the saver's files/s against the bare "
               "loop's %.3f (%.3f-%.3f); %d pairs\n",
               width, rows.Median(), rows.Low(), rows.High(), cpu.Median(), cpu.Low(), cpu.High(), allowed.Median(),
               allowed.Low(), allowed.High(), atFloor.Median(), atFloor.Low(), atFloor.High(), pairs);
        fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], "small") == 0) {
        return RunSmallFiles(argc >= 3 ? atoi(argv[2]) : 4, argc >= 4 ? atoi(argv[3]) : 5);
    }
    if (argc >= 4 && strcmp(argv[1], "baseline") == 0) {
        FindGeometry();
        return RunBaseline(atoi(argv[2]), atoi(argv[3]), argc >= 5 && strcmp(argv[4], "slices") == 0);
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
