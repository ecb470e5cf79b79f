#include "linux/PixelShuffle.h"

#if defined(__x86_64__) || defined(__i386__)
#define VELLOMAR_X86_SHUFFLES 1
#include <immintrin.h>
#endif

#ifdef VELLOMAR_X86_SHUFFLES
namespace {

// A 16-byte load at pixel x reads frame bytes 3x .. 3x+15: it must stay within the row's
// 3*width bytes (the row's padding is not always there: the frame's last memory row ends
// the block). A 24-bit store writes 12 bytes, a 32-bit one 16, both within the row.
__attribute__((target("ssse3"))) int ShuffleSsse3(const unsigned char* control, const unsigned char* fill,
                                                  int bytes, const BYTE* source, char* target, int width) {
    const __m128i shuffle = _mm_loadu_si128((const __m128i*)control);
    int x = 0;
    if (bytes == 4) {
        const __m128i set = _mm_loadu_si128((const __m128i*)fill);
        for (; 3 * x + 16 <= 3 * width; x += 4) {
            __m128i in = _mm_loadu_si128((const __m128i*)(source + 3 * x));
            _mm_storeu_si128((__m128i*)(target + 4 * x), _mm_or_si128(_mm_shuffle_epi8(in, shuffle), set));
        }
    } else {
        for (; 3 * x + 16 <= 3 * width; x += 4) {
            __m128i out = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(source + 3 * x)), shuffle);
            _mm_storel_epi64((__m128i*)(target + 3 * x), out);
            int last = _mm_cvtsi128_si32(_mm_srli_si128(out, 8));
            __builtin_memcpy(target + 3 * x + 8, &last, 4);
        }
    }
    return x;
}

// Eight pixels a step: the two 12-byte halves of 24 frame bytes go to the two lanes, which
// the shuffle treats as two SSSE3 shuffles. The second half's load reads up to byte 3x+27.
__attribute__((target("avx2"))) int ShuffleAvx2(const unsigned char* control, const unsigned char* fill,
                                                const BYTE* source, char* target, int width) {
    const __m256i shuffle = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)control));
    const __m256i set = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)fill));
    int x = 0;
    for (; 3 * x + 28 <= 3 * width; x += 8) {
        const BYTE* in = source + 3 * x;
        __m256i both = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128((const __m128i*)in)),
                                               _mm_loadu_si128((const __m128i*)(in + 12)), 1);
        _mm256_storeu_si256((__m256i*)(target + 4 * x), _mm256_or_si256(_mm256_shuffle_epi8(both, shuffle), set));
    }
    return x;
}

}  // namespace
#endif

PixelVector BestPixelVector(void) {
#ifdef VELLOMAR_X86_SHUFFLES
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        return PixelVectorAvx2;
    }
    if (__builtin_cpu_supports("ssse3")) {
        return PixelVectorSsse3;
    }
#endif
    return PixelVectorNone;
}

int ShuffleFrameRow(PixelVector vector, const unsigned char control[16], const unsigned char fill[16], int bytes,
                    const BYTE* source, char* target, int width) {
#ifdef VELLOMAR_X86_SHUFFLES
    int done = 0;
    if (vector == PixelVectorAvx2 && bytes == 4) {
        done = ShuffleAvx2(control, fill, source, target, width);
    }
    if (vector != PixelVectorNone) {
        done += ShuffleSsse3(control, fill, bytes, source + 3 * done, target + bytes * done, width - done);
    }
    return done;
#else
    return 0;
#endif
}
