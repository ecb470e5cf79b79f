/*
 * Hands the Windows path back unchanged, as a std::string; null is not allowed.
 */
#include "tests/framebits/TestFilePath.h"

std::string TestFilePath(const char* windowsPath) {
    return windowsPath;
}
