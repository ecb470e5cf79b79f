/*
 * Takes single readings from the monotonic clock and /proc, keeping nothing between calls; a
 * caller gets a rate by subtracting two readings.
 */
#include "bench/support/LinuxProcesses.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

double Seconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

long long CpuNanoseconds(pid_t pid) {
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return 0;
    long long sum = 0;
    while (dirent* entry = readdir(dir)) {
        if (atoi(entry->d_name) <= 0) continue;
        FILE* file = fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r");
        // A thread can end between readdir and fopen; it is skipped and the others still count.
        if (!file) continue;
        long long ns = 0;
        if (fscanf(file, "%lld", &ns) == 1) sum += ns;
        fclose(file);
    }
    closedir(dir);
    return sum;
}

long ResidentKib(pid_t pid) {
    FILE* file = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!file) return 0;
    char line[256];
    long kib = 0;
    while (fgets(line, sizeof line, file)) {
        // The 6 is the length of "VmRSS:"; atol then passes over the blanks and stops before the
        // unit.
        if (strncmp(line, "VmRSS:", 6) == 0) kib = atol(line + 6);
    }
    fclose(file);
    return kib;
}

std::string ThisProgram() {
    char path[4096];
    // readlink adds no terminating NUL, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, (size_t)n) : std::string();
}
