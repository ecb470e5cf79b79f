// The frame rate of -fps, as the framework's programs show theirs: two lines in the
// window's lower left corner, the steps per second and the share of one processor the
// program used, over the last second or so.
#pragma once

#include "platform/Platform.h"

enum {
    FpsLineSize = 24,
    // How far in from the window's left and bottom edges the two lines are drawn.
    FpsMarginPixels = 10,
};

struct FpsMeter {
    int steps;          // since `since`
    ULONGLONG since;    // the start of the count, in milliseconds (GetTickCount64)
    double cpuSince;    // the program's processor seconds at `since`
    char fps[FpsLineSize];   // "FPS: 22.5"
    char load[FpsLineSize];  // "Load: 9.9%"
};

// Starts the count at `nowMs` (GetTickCount64) with the program's processor time `cpu`
// (seconds); the lines say nothing is known yet.
void FpsMeterStart(FpsMeter* meter, ULONGLONG nowMs, double cpu);
// Counts a step at `nowMs`; once a second has passed since the count began, the lines are
// made anew from it and the count starts again. 1 when the lines changed, else 0.
int FpsMeterStep(FpsMeter* meter, ULONGLONG nowMs, double cpu);
// The program's processor time (user and system) in seconds.
double ProcessCpuSeconds(void);
