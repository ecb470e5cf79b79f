// Throughput, walk rate and memory of the drive stream over a generated tree (see
// make_tree.py), each against standard tools over the same folder. Natively only: the
// tree is served as drive B through the native layer. Every time is the best of a few
// runs with the tree in the page cache. The Linux program's stream, over its own walk by
// descriptor, is measured against the same tools and against the drive's stream, in
// alternating pairs.
//
//   stream_bench LARGE_TREE SMALL_TREE
#include "platform/Platform.h"
#include "platform/testing/NativeTestHooks.h"
#include "core/DirWalker.h"
#include "core/DriveStream.h"
#include "linux/FolderWalk.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kRuns = 3;
const int kStripBytes = 4608;             // one row of a 1536-pixel frame, 24 bits
const int kFrameBytes = 4608 * 1080;      // one whole 1536x1080 frame

double Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

double Best(const std::function<void()>& work) {
    double best = 1e30;
    for (int run = 0; run < kRuns; run++) {
        double start = Now();
        work();
        best = std::min(best, Now() - start);
    }
    return best;
}

void Shell(const std::string& command) {
    if (system(command.c_str()) != 0) {
        fprintf(stderr, "failed: %s\n", command.c_str());
        exit(1);
    }
}

// Files and bytes of one pass, from the walker's own paths.
void PassSize(long* files, long long* bytes) {
    *files = 0;
    *bytes = 0;
    DirWalker* walker = WalkerCreate("B:", "");
    char path[1024];
    int result = walker ? 1 : 0;
    while (result > 0) {
        path[0] = 0;
        result = WalkerNextFile(walker, path, sizeof path);
        char host[PATH_MAX];
        struct stat info;
        if (path[0] && NativeHostPath(path, host, sizeof host) && stat(host, &info) == 0) {
            (*files)++;
            *bytes += info.st_size;
        }
    }
    WalkerDestroy(walker);
}

long Walk() {
    DirWalker* walker = WalkerCreate("B:", "");
    char path[1024];
    long files = 0;
    int result = walker ? 1 : 0;
    while (result > 0) {
        path[0] = 0;
        result = WalkerNextFile(walker, path, sizeof path);
        files += path[0] != 0;
    }
    WalkerDestroy(walker);
    return files;
}

// Reads `bytes` bytes of the stream (the drive's, or the folder walk's for `folder`) in
// requests of `request` bytes.
void Stream(long long bytes, int request, const FolderSource* folder = nullptr) {
    std::vector<char> buffer(request);
    DriveStream* stream = folder ? DriveStreamCreateFrom(&folder->source) : DriveStreamCreate('B');
    if (!stream) {
        fprintf(stderr, "no stream\n");
        exit(1);
    }
    for (long long done = 0; done < bytes; done += request) {
        if (DriveStreamRead(stream, buffer.data(), request) < 1) {
            fprintf(stderr, "stream failed\n");
            exit(1);
        }
    }
    DriveStreamDestroy(stream);
}

// One full pass over `folder` in strips, as the saver reads it.
int Pass(const char* folder) {
    NativeServeFolder('B', folder);
    long files;
    long long bytes;
    PassSize(&files, &bytes);
    Stream(bytes, kStripBytes);
    return 0;
}

// Peak resident memory in KiB of a fresh process that makes one full pass over `folder`.
long PassPeakKiB(const char* folder) {
    pid_t child = fork();
    if (child == 0) {
        execl("/proc/self/exe", "stream_bench", "--pass", folder, (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage;
    wait4(child, &status, 0, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--pass") == 0) {
        return Pass(argv[2]);
    }
    if (argc < 3) {
        fprintf(stderr, "usage: stream_bench LARGE_TREE SMALL_TREE\n");
        return 2;
    }
    std::string large = argv[1];
    if (!NativeServeFolder('B', large.c_str())) {
        fprintf(stderr, "there is no folder '%s'\n", large.c_str());
        return 2;
    }
    long files;
    long long bytes;
    PassSize(&files, &bytes);
    printf("tree %s: %ld files, %.1f MiB\n", large.c_str(), files, bytes / 1048576.0);

    std::string tar = "cd '" + large + "' && tar cf - . | cat >/dev/null";
    std::string cat = "cd '" + large + "' && find . -type f -exec cat {} + >/dev/null";
    std::string find = "find '" + large + "' -type f >/dev/null";
    Shell(tar);  // into the page cache

    double tarTime = Best([&] { Shell(tar); });
    double catTime = Best([&] { Shell(cat); });
    double stripTime = Best([&] { Stream(bytes, kStripBytes); });
    double frameTime = Best([&] { Stream(bytes, kFrameBytes); });
    double tools = std::min(tarTime, catTime);
    printf("read:   tar|cat %.3f s, find -exec cat %.3f s, stream in strips %.3f s, in frames %.3f s\n",
           tarTime, catTime, stripTime, frameTime);
    printf("        %.0f MiB/s in strips, %.0f MiB/s in frames\n", bytes / 1048576.0 / stripTime,
           bytes / 1048576.0 / frameTime);

    double findTime = Best([&] { Shell(find); });
    long walked = 0;
    double walkTime = Best([&] { walked = Walk(); });
    printf("walk:   find -type f %.3f s, walker %.3f s (%ld files, %.0f files/s)\n", findTime, walkTime,
           walked, walked / walkTime);

    long smallPeak = PassPeakKiB(argv[2]);
    long largePeak = PassPeakKiB(large.c_str());
    printf("memory: peak %ld KiB over %s, %ld KiB over %s\n", smallPeak, argv[2], largePeak, large.c_str());

    // The Linux program's stream: its walk looks at each entry and checks each open.
    FolderSource folder;
    FolderSourceInit(&folder, large);
    double folderStripTime = Best([&] { Stream(bytes, kStripBytes, &folder); });
    double folderFrameTime = Best([&] { Stream(bytes, kFrameBytes, &folder); });
    std::vector<double> ratios;
    for (int pair = 0; pair < 7; pair++) {
        double drive = Best([&] { Stream(bytes, kStripBytes); });
        double walk = Best([&] { Stream(bytes, kStripBytes, &folder); });
        ratios.push_back(walk / drive);
    }
    std::sort(ratios.begin(), ratios.end());
    printf("folder: stream in strips %.3f s, in frames %.3f s\n", folderStripTime, folderFrameTime);

    printf("\nstream/tools (strips) %.2f  (goal >= 1.5)\n", tools / stripTime);
    printf("stream/tools (frames) %.2f  (goal >= 1.5)\n", tools / frameTime);
    printf("walk/find             %.2f  (goal >= 1.0)\n", findTime / walkTime);
    printf("memory large/small    %.3f (goal <= 1.05)\n", (double)largePeak / smallPeak);
    printf("folder stream/tools (strips) %.2f, (frames) %.2f  (goal >= 1.5)\n", tools / folderStripTime,
           tools / folderFrameTime);
    printf("folder stream time / drive stream time, strips, median of 7 pairs %.3f (spread %.3f-%.3f)\n",
           ratios[3], ratios.front(), ratios.back());
    return 0;
}
