/*
 * Copies the path unchanged, since fopen here takes Windows paths as they are.
 */
#include "tests/imaging/TestFilePath.h"

std::string TestFilePath(const char* windowsPath) {
    return windowsPath;
}
