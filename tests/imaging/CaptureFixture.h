// Frame bits for capture tests: every pixel differs from its neighbours, red and blue
// bytes of a pixel differ, the picture is not symmetric top to bottom or left to right,
// padding bytes carry their own marks, and a byte 0x0A occurs among the pixels.
#pragma once

#include "core/FrameBits.h"

#include <string>

inline std::string CaptureFrame(int width, int height) {
    int stride = RowStride(width, 4);
    std::string bits((size_t)ImageSize(width, height, 4), '\0');
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            size_t at = (size_t)y * stride + 3 * x;
            bits[at + 0] = (char)(0x10 + 16 * y + x);   // blue
            bits[at + 1] = (char)(0x80 + 3 * x + y);    // green
            bits[at + 2] = (char)(0xF0 - 16 * y - x);   // red
        }
        for (int pad = 3 * width; pad < stride; pad++) {
            bits[(size_t)y * stride + pad] = (char)(0xC0 + y);
        }
    }
    bits[1] = 0x0A;
    return bits;
}
