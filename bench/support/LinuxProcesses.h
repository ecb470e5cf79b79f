// What the Linux benchmarks read of the processes they watch, from /proc.
#pragma once

#include <sys/types.h>

#include <string>

// Seconds on the monotonic clock.
double Seconds();
// Nanoseconds of CPU that the process's threads have had (the scheduler's own count, finer
// than the clock ticks of /proc/PID/stat); 0 when it is gone.
long long CpuNanoseconds(pid_t pid);
// Its resident memory in KiB (VmRSS); 0 when it is gone.
long ResidentKib(pid_t pid);
// This program's own path (to start itself as the bare side of a pair); empty when it
// cannot be read.
std::string ThisProgram();
