// Cost of one ScrollFrameBits step on a 1536 x 1080 frame, over a stream on one big file
// so that no step crosses into another file, against moving the same bytes with memmove
// (the kept rows) and memcpy (the new strip, from a buffer instead of the file).
// Prints one line per Rows value with both times and their ratio; the best of several
// rounds counts, so that a busy machine disturbs the figure less.
#include "core/FrameBits.h"
#include "core/ScrollFrameBits.h"
#include "platform/testing/TestDrive.h"
#include "core/DriveStream.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>
#include <vector>

namespace {

const int kWidth = 1536;
const int kHeight = 1080;
const size_t kFileBytes = (size_t)96 << 20;
const int kRounds = 7;

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Steps that fit into the file from its start, at most `limit`.
int StepsFor(int rows, int stride, int limit) {
    size_t perStep = (size_t)rows * stride;
    size_t fit = (kFileBytes - 1) / perStep;
    return (int)(fit < (size_t)limit ? fit : limit);
}

}  // namespace

int main() {
    if (!TestDriveReset('T')) {
        fprintf(stderr, "no test drive\n");
        return 1;
    }
    std::string bytes(kFileBytes, '\0');
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (char)(i * 131 + (i >> 12));
    if (!TestWriteFile("T:\\big.bin", bytes)) {
        fprintf(stderr, "cannot write the stream file\n");
        return 1;
    }
    int stride = RowStride(kWidth, 4);
    BYTE* bits = AllocImage(kWidth, kHeight, 4);
    std::vector<BYTE> strip((size_t)stride * kHeight);
    memcpy(strip.data(), bytes.data(), strip.size());
    memset(bits, 0xFF, ImageSize(kWidth, kHeight, 4));

    printf("frame %d x %d, stride %d, %d bytes\n", kWidth, kHeight, stride, ImageSize(kWidth, kHeight, 4));
    const int rowsCases[] = {1, 16, 10000};
    for (int rowsSetting : rowsCases) {
        int rows = ScrollStepRows(rowsSetting, kHeight);
        int keep = kHeight - rows;
        int steps = StepsFor(rows, stride, 2000);
        double bestStep = 1e9, bestMove = 1e9, bestRing = 1e9;
        for (int round = 0; round < kRounds; round++) {
            DriveStream* stream = DriveStreamCreate('T');
            double start = Now();
            for (int s = 0; s < steps; s++) stream = ScrollFrameBits(stream, bits, kWidth, kHeight, rowsSetting);
            double step = (Now() - start) / steps;
            if (!stream) {
                fprintf(stderr, "the stream failed\n");
                return 1;
            }
            DriveStreamDestroy(stream);

            // The same steps on the bits kept as a ring of rows, as the saver keeps them.
            stream = DriveStreamCreate('T');
            int base = 0;
            start = Now();
            for (int s = 0; s < steps; s++) stream = ScrollFrameBits(stream, bits, kWidth, kHeight, rowsSetting, &base);
            double ring = (Now() - start) / steps;
            DriveStreamDestroy(stream);
            if (ring < bestRing) bestRing = ring;

            start = Now();
            for (int s = 0; s < steps; s++) {
                memmove(bits + (size_t)rows * stride, bits, (size_t)keep * stride);
                memcpy(bits, strip.data(), (size_t)rows * stride);
                // Keep the compiler from folding the copies of successive steps.
                __asm__ __volatile__("" : : "r"(bits) : "memory");
            }
            double move = (Now() - start) / steps;
            if (step < bestStep) bestStep = step;
            if (move < bestMove) bestMove = move;
        }
        printf("Rows %5d: %4d steps, step %8.1f us, memmove+memcpy %8.1f us, ratio %.3f; as a ring "
               "%8.1f us, ratio %.3f\n",
               rowsSetting, steps, bestStep * 1e6, bestMove * 1e6, bestStep / bestMove, bestRing * 1e6,
               bestRing / bestMove);
        fflush(stdout);
    }
    FreeImage(bits);
    TestDeleteFile("T:\\big.bin");
    fflush(stdout);
    return 0;
}
