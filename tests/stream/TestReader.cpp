#include "tests/stream/TestReader.h"

#include "core/DriveFiles.h"

#include <atomic>

namespace {

std::atomic<int> liveThreads{0};

void ThreadEnded(const FileSource*) {
    liveThreads--;
}

// The files of every drive letter, made once and never freed: a destroyed reader's thread
// may still walk them after its test has ended.
const FileSource* DriveFilesOf(char drive) {
    static DriveFiles* drives = [] {
        static DriveFiles all[256];
        for (int letter = 0; letter < 256; letter++) {
            DriveFilesInit(&all[letter], (char)letter);
        }
        return all;
    }();
    return &drives[(unsigned char)drive].source;
}

}  // namespace

StreamReader* StreamReaderCreateWith(char drive, int capacity, const PassPacing& pacing,
                                     const StreamReaderSource* source) {
    StreamReaderSource counted = source ? *source : StreamReaderDriveSource;
    counted.ended = ThreadEnded;
    liveThreads++;
    StreamReader* reader = StreamReaderCreateFrom(DriveFilesOf(drive), capacity, &pacing, &counted);
    if (!reader) {
        liveThreads--;
    }
    return reader;
}

int StreamReaderThreads(void) {
    return liveThreads;
}
