// Files the Linux tests build their folders from.
#pragma once

#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

// Writes `bytes` to a new file at `path` (fails the test when it cannot be made).
inline void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file) << path;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}
