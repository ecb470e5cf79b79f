// Taking a reader's bytes the way a saver's steps do: one piece at a time, each waited
// for, with the waiting bounded so that a fault shows as a short result, not a hang.
#pragma once

#include "core/StreamReader.h"

#include <string>
#include <vector>

// Takes pieces of the given lengths in turn until `total` bytes are taken, waiting for each
// piece at most `timeoutMs`. The bytes taken: fewer than `total` when a piece did not come
// in time.
std::string TakeBytes(StreamReader* reader, const std::vector<int>& lengths, size_t total,
                      int timeoutMs = 10000);
// Waits until no reader thread of this process is left; false when one is still there
// after `timeoutMs`. A test waits for this before it changes a drive or a fault again.
bool WaitForReaderThreads(int timeoutMs = 10000);
// Milliseconds since some fixed time.
double NowMs();
void SleepMs(int ms);
// Pauses short enough for a test to see several walks, and a pass copy of `keepBytes`.
PassPacing QuickPacing(int keepBytes = StreamReaderKeepBytes);
