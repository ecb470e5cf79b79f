// The path that the C library's fopen takes for a Windows path on a test drive.
#pragma once

#include <string>

std::string TestFilePath(const char* windowsPath);
