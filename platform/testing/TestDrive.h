// Test support, the same on both builds: a drive letter served by an empty folder that a
// test fills with a fixture tree through Windows paths.
//   Native: each reset makes a fresh temporary folder and maps the letter to it.
//   Wine:   the wine-run wrapper maps T: to W: to empty folders; a reset empties them.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>

// Empties drive `letter` (T to W); false when that is not possible.
bool TestDriveReset(char letter);
// Creates one directory ("T:\a\b"; the parent must exist).
bool TestMakeDir(const char* path);
// Creates or replaces a file with the given bytes.
bool TestWriteFile(const char* path, const void* bytes, size_t size);
bool TestWriteFile(const char* path, const std::string& bytes);
// Creates or replaces a file of `size` bytes that begins with `head` and holds nothing
// else: a sparse file, so that sizes of several GiB cost no disk.
bool TestMakeSparseFile(const char* path, uint64_t size, const std::string& head);
// Reads a whole file; false when it cannot be read.
bool TestReadFile(const char* path, std::string* bytes);
// True when the path names an existing file or directory.
bool TestPathExists(const char* path);
// Deletes a file.
bool TestDeleteFile(const char* path);
