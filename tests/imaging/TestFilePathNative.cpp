/*
 * Maps the path through NativeHostPath into a local buffer; an empty string means that failed.
 */
#include "tests/imaging/TestFilePath.h"

#include "platform/testing/NativeTestHooks.h"

std::string TestFilePath(const char* windowsPath) {
    char host[4096];
    return NativeHostPath(windowsPath, host, sizeof host) ? std::string(host) : std::string();
}
