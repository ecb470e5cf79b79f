// What the saver benchmarks read of the Unix side through Wine's Z: drive (/proc), and
// how they start a program of their own.
#pragma once

#include "platform/Platform.h"

#include <string>
#include <vector>

// The whole file, or empty.
std::string ReadWhole(const std::string& path);
// Unix pids whose command line contains `needle` and, unless empty, whose environment
// contains `environment`.
std::vector<int> FindUnixProcesses(const char* needle, const std::string& environment);
// "WINEPREFIX=<this run's prefix>", to tell this run's processes from others.
std::string Prefix();
// Nanoseconds of CPU that the process's threads have had.
long long CpuNanoseconds(int pid);
// Resident memory in KiB (VmRSS), and the number of open file descriptors.
long ResidentKib(int pid);
int OpenDescriptors(int pid);
// This program's folder, with a trailing backslash.
std::string ExeDir();
bool Launch(const std::string& line, PROCESS_INFORMATION* pi);
