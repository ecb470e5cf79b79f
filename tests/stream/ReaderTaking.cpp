/*
 * Polls for bytes or for threads to end, sleeping 1 ms between tries until a steady-clock deadline
 * passes.
 */
#include "tests/stream/ReaderTaking.h"

#include "tests/stream/TestReader.h"

#include <chrono>
#include <thread>

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string TakeBytes(StreamReader* reader, const std::vector<int>& lengths, size_t total, int timeoutMs) {
    std::string taken;
    for (size_t piece = 0; taken.size() < total; piece++) {
        int length = lengths[piece % lengths.size()];
        // The last piece is cut to what is left: lengths {4} with total 10 take 4, 4 and 2.
        if ((size_t)length > total - taken.size()) {
            length = (int)(total - taken.size());
        }
        std::string bytes(length, '\0');
        // The deadline starts afresh for each piece, so the whole call may last longer than
        // timeoutMs.
        double deadline = NowMs() + timeoutMs;
        while (StreamReaderTake(reader, &bytes[0], length) != 1) {
            // Checked only after a failed take, so even a timeout of 0 tries once.
            if (NowMs() > deadline) {
                return taken;
            }
            SleepMs(1);
        }
        taken += bytes;
    }
    return taken;
}

bool WaitForReaderThreads(int timeoutMs) {
    double deadline = NowMs() + timeoutMs;
    while (StreamReaderThreads() > 0) {
        if (NowMs() > deadline) {
            return false;
        }
        SleepMs(1);
    }
    return true;
}

PassPacing QuickPacing(int keepBytes) {
    return {20, 20, StreamReaderWalkShare, StreamReaderLongestPauseMs, keepBytes, keepBytes};
}
