// Time to convert a whole 3072 x 2160 frame (the frame on a 3840 x 2160 screen) from the
// frame bits to X image pixels, for the usual 32-bit layout and a 24-bit one, with the
// plain loop and with each vector shuffle this processor has; and, as the floor, a memcpy
// of the image's bytes. The best of several rounds counts (a busy machine disturbs it
// less); the ratios are against the plain loop.
#include "core/FrameBits.h"
#include "linux/PixelFormat.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <vector>

namespace {

const int kWidth = 3072;
const int kHeight = 2160;
const int kRounds = 9;

double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

template <typename Work>
double Best(Work work) {
    double best = 1e9;
    for (int i = 0; i < kRounds; i++) {
        double t0 = Now();
        work();
        double t = Now() - t0;
        best = t < best ? t : best;
    }
    return best;
}

const char* PathName(PixelVector path) {
    return path == PixelVectorAvx2 ? "AVX2" : path == PixelVectorSsse3 ? "SSSE3" : "plain";
}

}  // namespace

int main() {
    BYTE* bits = AllocImage(kWidth, kHeight, 4);
    if (!bits) return 1;
    for (int i = 0; i < ImageSize(kWidth, kHeight, 4); i++) bits[i] = (BYTE)(i * 7 + (i >> 11));
    FrameStore frame = {bits, kWidth, kHeight, kHeight / 3, 0};
    struct {
        const char* name;
        int bitsPerPixel;
        uint32_t red, green, blue;
    } layouts[] = {{"32-bit 0xff0000/0xff00/0xff", 32, 0xff0000, 0xff00, 0xff},
                   {"24-bit 0xff/0xff00/0xff0000", 24, 0xff, 0xff00, 0xff0000}};
    printf("Whole %dx%d frame to X image pixels, best of %d:\n", kWidth, kHeight, kRounds);
    for (const auto& layout : layouts) {
        PixelFormat format = {};
        format.bitsPerPixel = layout.bitsPerPixel;
        format.redMask = layout.red;
        format.greenMask = layout.green;
        format.blueMask = layout.blue;
        if (PixelFormatInit(&format) != 1) return 1;
        int bytesPerLine = kWidth * layout.bitsPerPixel / 8;
        std::vector<char> image((size_t)bytesPerLine * kHeight), copy(image.size());
        double floor = Best([&] { memcpy(copy.data(), image.data(), image.size()); });
        PixelVector best = format.vector;
        double plain = 0;
        for (int p = PixelVectorNone; p <= best; p++) {
            format.vector = (PixelVector)p;
            double t = Best([&] { ConvertFrameRows(format, frame, 0, kHeight, image.data(), bytesPerLine); });
            if (p == PixelVectorNone) plain = t;
            printf("  %s  %-6s %.2f ms  ratio %.3f\n", layout.name, PathName((PixelVector)p), 1000 * t, t / plain);
        }
        printf("  %s  memcpy of the image %.2f ms  ratio %.3f\n", layout.name, 1000 * floor, floor / plain);
    }
    FreeImage(bits);
    return 0;
}
