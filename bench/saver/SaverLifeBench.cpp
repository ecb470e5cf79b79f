// The saver's start, memory and a long run, each against what a bare program needs:
//   saver_life_bench.exe start [runs]   process start to the first complete frame on the
//                                       screen, against a bare program that opens a
//                                       topmost full-screen window and paints it once
//   saver_life_bench.exe memory         resident memory at full frame above the bare one,
//                                       against two frames, the bands and 2 MiB
//   saver_life_bench.exe long MINUTES   memory, open files, handles and GDI/USER objects
//                                       every minute of a run at Delay 5, full frame
//   saver_life_bench.exe bare           the bare program
// The drive is T:, which bench/saver/run-life-bench maps to a tree of 100,000 files.
#include "bench/support/BenchFigures.h"
#include "bench/saver/UnixProcesses.h"
#include "core/FrameBits.h"
#include "core/FrameLayout.h"
#include "tests/support/SaverDriver.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const uint32_t kWhite = 0xFFFFFF;

LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        FillRect(dc, &ps.rcPaint, (HBRUSH)GetStockObject(WHITE_BRUSH));
        EndPaint(window, &ps);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_KEYDOWN) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(window, message, wParam, lParam);
}

int RunBare() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = BareProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VellomarBenchBare";
    RegisterClassA(&wc);
    CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0,
                    GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                    wc.hInstance, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

uint32_t ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

double Now() {
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return (double)t.QuadPart / (double)f.QuadPart;
}

// Seconds from process start until the screen's centre turns white: the saver's frame
// starts white and is painted with the bands in its first paint; the bare program paints
// its window white. The desktop behind is not white (the run script makes it grey).
double TimeToWhite(const std::string& line, bool saver) {
    PROCESS_INFORMATION pi = {};
    SaverRun run;
    double start = Now();
    if (saver ? !LaunchSaver(line, &run) : !Launch(line, &pi)) return -1;
    int cx = GetSystemMetrics(SM_CXSCREEN) / 2, cy = GetSystemMetrics(SM_CYSCREEN) / 2;
    double seen = -1;
    while (Now() - start < 60) {
        if (ScreenPixel(cx, cy) == kWhite) {
            seen = Now() - start;
            break;
        }
        Sleep(1);
    }
    Sleep(300);
    SendKey('X');
    if (saver) {
        WaitForExit(&run, 10000);
        EndSaver(&run);
    } else {
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    Sleep(500);
    return seen;
}

std::string BareLine() {
    return "\"" + ExeDir() + "saver_life_bench.exe\" bare";
}

int Start(int runs) {
    TestSettings settings;
    if (!WriteSettings(settings)) return 1;
    std::vector<double> saver, bare, ratios;
    for (int i = 0; i < runs; ++i) {
        saver.push_back(TimeToWhite("/s", true));
        bare.push_back(TimeToWhite(BareLine(), false));
        if (saver.back() > 0 && bare.back() > 0) ratios.push_back(saver.back() / bare.back());
        printf("  start %d: saver %.3f s, bare %.3f s\n", i + 1, saver.back(), bare.back());
        fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());
    printf("start  %dx%d: saver %.3f s, bare %.3f s, ratio %.3f (medians of %d; pairs' ratios %.3f-%.3f)\n",
           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), Median(saver), Median(bare),
           Median(bare) > 0 ? Median(saver) / Median(bare) : 0, runs, ratios.empty() ? 0 : ratios.front(),
           ratios.empty() ? 0 : ratios.back());
    return 0;
}

long ResidentOf(const char* program) {
    long kib = 0;
    for (int pid : FindUnixProcesses(program, Prefix())) kib += ResidentKib(pid);
    return kib;
}

// What two frames' bits and the bands take at the default layout of this screen: at full
// frame a step never waits for the disk only when the next frame is read ahead into a
// second block beside the shown one.
long TwoFramesAndBandsKib() {
    int cw = GetSystemMetrics(SM_CXSCREEN), ch = GetSystemMetrics(SM_CYSCREEN);
    RECT frame = LayoutFrameRect(cw, ch, 80, 100);
    int w = frame.right - frame.left, h = frame.bottom - frame.top;
    long bits = ImageSize(w, h, 4);
    // Band snapshots are screen-compatible bitmaps, 4 bytes a pixel here.
    long bands = 4L * (cw * ch - w * h);
    return (2 * bits + bands) / 1024;
}

int Memory() {
    TestSettings settings;
    settings.rows = "10000";
    if (!WriteSettings(settings)) return 1;
    SaverRun run;
    if (!StartSaver("/s", &run)) return 1;
    Sleep(3000);
    long saver = ResidentOf("VELLOMAR.SCR");
    SendKey('X');
    WaitForExit(&run, 10000);
    EndSaver(&run);
    PROCESS_INFORMATION pi = {};
    if (!Launch(BareLine(), &pi)) return 1;
    Sleep(3000);
    long bare = ResidentOf("saver_life_bench.exe bare");
    SendKey('X');
    WaitForSingleObject(pi.hProcess, 10000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    long allowed = TwoFramesAndBandsKib() + 2048;
    printf("memory  saver %ld KiB, bare %ld KiB, difference %ld KiB; two frames + bands + 2 MiB = "
           "%ld KiB; ratio of the difference to that %.3f\n",
           saver, bare, saver - bare, allowed, (double)(saver - bare) / allowed);
    return 0;
}

int Long(int minutes) {
    TestSettings settings;
    settings.delay = "5";
    settings.rows = "10000";
    if (!WriteSettings(settings)) return 1;
    SaverRun run;
    if (!StartSaver("/s", &run)) return 1;
    printf("long  minute  resident KiB  open files  handles  GDI objects  USER objects\n");
    for (int minute = 0; minute <= minutes; ++minute) {
        if (minute > 0) Sleep(60000);
        if (SaverEnded(run)) {
            printf("long  the saver ended after %d minutes\n", minute);
            return 1;
        }
        long kib = 0;
        int files = 0;
        for (int pid : FindUnixProcesses("VELLOMAR.SCR", Prefix())) {
            kib += ResidentKib(pid);
            files += OpenDescriptors(pid);
        }
        DWORD handles = 0;
        GetProcessHandleCount(run.process.hProcess, &handles);
        DWORD gdi = GetGuiResources(run.process.hProcess, GR_GDIOBJECTS);
        DWORD user = GetGuiResources(run.process.hProcess, GR_USEROBJECTS);
        printf("long  %6d  %12ld  %10d  %7lu  %11lu  %12lu\n", minute, kib, files,
               (unsigned long)handles, (unsigned long)gdi, (unsigned long)user);
        fflush(stdout);
    }
    SendKey('X');
    WaitForExit(&run, 10000);
    EndSaver(&run);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "bare") return RunBare();
    if (mode == "start") return Start(argc >= 3 ? atoi(argv[2]) : 11);
    if (mode == "memory") return Memory();
    if (mode == "long") return Long(argc >= 3 ? atoi(argv[2]) : 30);
    fprintf(stderr, "usage: saver_life_bench.exe start [runs] | memory | long MINUTES | bare\n");
    return 2;
}
