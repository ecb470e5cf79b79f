/*
 * Reads Linux's /proc through Wine's Z: drive with Win32 directory searches and stdio, so that a
 * Windows program can find and measure Unix processes. FindUnixProcesses yields Unix pids, which
 * the CPU, memory and descriptor readers turn back into /proc paths. What cannot be opened counts
 * as empty or 0, so a process that has gone looks like one with nothing to report.
 */
#include "bench/saver/UnixProcesses.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

std::string ReadWhole(const std::string& path) {
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[4096];
    // Reads until fread returns nothing instead of asking for the size first, because /proc files
    // report a size of 0.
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
        // atoi gives 0 for names such as "self" or "..", so only the numbered process folders
        // pass.
        if (pid <= 0) continue;
        std::string dir = std::string("Z:\\proc\\") + data.cFileName;
        std::string cmd = ReadWhole(dir + "\\cmdline");
        // /proc ends each argument with a NUL; as spaces, they let a needle span several
        // arguments.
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

// Nanoseconds of CPU that the process's threads have had (the scheduler's own count,
// finer than the clock ticks of /proc/PID/stat).
long long CpuNanoseconds(int pid) {
    long long sum = 0;
    std::string tasks = "Z:\\proc\\" + std::to_string(pid) + "\\task";
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((tasks + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        // The first number in schedstat is the time on the CPU, and atoll stops at the space after
        // it.
        if (atoi(data.cFileName) > 0)
            sum += atoll(ReadWhole(tasks + "\\" + data.cFileName + "\\schedstat").c_str());
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return sum;
}

long ResidentKib(int pid) {
    std::string status = ReadWhole("Z:\\proc\\" + std::to_string(pid) + "\\status");
    size_t at = status.find("VmRSS:");
    return at == std::string::npos ? 0 : atol(status.c_str() + at + 6);
}

int OpenDescriptors(int pid) {
    int count = 0;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(("Z:\\proc\\" + std::to_string(pid) + "\\fd\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        // Tests the digit itself, since descriptor 0 counts too and atoi could not tell it from
        // "..".
        if (data.cFileName[0] >= '0' && data.cFileName[0] <= '9') ++count;
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return count;
}

std::string Prefix() {
    const char* run = getenv("VELLOMAR_RUN_DIR");
    // Without the variable the result is empty, which turns off the environment test in
    // FindUnixProcesses.
    return run ? std::string("WINEPREFIX=") + run : std::string();
}

std::string ExeDir() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    return p.substr(0, p.find_last_of('\\') + 1);
}

bool Launch(const std::string& line, PROCESS_INFORMATION* pi) {
    // CreateProcessA takes the command line as a writable buffer, hence the terminated copy. On
    // success the caller owns both handles in `pi`.
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    return CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                          pi) != 0;
}

