/*
 * Averages steps and processor time over spans of at least a second: the caller passes in both
 * clocks, and the end of one span is the start of the next.
 */
#include "linux/FpsMeter.h"

#include <stdio.h>
#include <sys/resource.h>

void FpsMeterStart(FpsMeter* meter, ULONGLONG now, double cpu) {
    meter->steps = 0;
    meter->since = now;
    meter->cpuSince = cpu;
    snprintf(meter->fps, sizeof meter->fps, "FPS:  ...");
    snprintf(meter->load, sizeof meter->load, "Load: ...");
}

int FpsMeterStep(FpsMeter* meter, ULONGLONG now, double cpu) {
    meter->steps++;
    double wall = (double)(now - meter->since) / 1000.0;
    if (wall < 1.0) {
        return 0;
    }
    // Wall is at least 1 here, so neither division meets zero. 45 steps and 0.5 processor seconds
    // in 2 seconds give 22.5 and 25.0%.
    double load = 100.0 * (cpu - meter->cpuSince) / wall;
    snprintf(meter->fps, sizeof meter->fps, "FPS: %5.1f", meter->steps / wall);
    snprintf(meter->load, sizeof meter->load, "Load: %.1f%%", load < 0 ? 0.0 : load);
    meter->steps = 0;
    meter->since = now;
    meter->cpuSince = cpu;
    return 1;
}

double ProcessCpuSeconds(void) {
    rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        return 0;
    }
    return (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
