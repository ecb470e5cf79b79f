// The program's own small files (its settings file, the framework's settings, the
// desktop's folder names): read whole, but only a regular file, opened without waiting
// (a FIFO put in its place has no writer to wait for) and never more than a limit, so
// that a device or a huge file in its place neither blocks nor fills the memory.
#pragma once

#include <stddef.h>

#include <string>

enum { NativeSmallFileLimit = 64 * 1024 };

// 1 with the file's bytes in `bytes` (at most `limit` of them: a longer file is refused);
// 0 when there is no file at `path`; -1 when what is there is no regular file, is longer,
// or cannot be read. `bytes` is empty unless 1.
int NativeReadSmallFile(const char* path, size_t limit, std::string* bytes);
