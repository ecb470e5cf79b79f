#include "core/FrameBits.h"

#include <algorithm>

#include <limits.h>
#include <string.h>

// A frame row as it lies in memory, width 5 at alignment 4:
//
//   | B G R | B G R | B G R | B G R | B G R | pad |
//   0       3       6       9       12      15    16
//
// Rows follow each other without gaps, the bottom row of the picture first: that is the
// order a positive biHeight declares to the DIB functions and to bitmap files.
// Sizes are worked out in 64 bits and refused (-1) where they do not fit an int: every
// caller measures and indexes the bits in int, and a window can be far larger than the
// memory (X allows 32767 x 32767).
int RowStride(int width, int align) {
    if (width < 0 || align < 1) {
        return -1;
    }
    long long bytes = 3LL * width;
    long long remainder = bytes % align;
    if (remainder != 0) {
        bytes += align - remainder;
    }
    return bytes <= INT_MAX ? (int)bytes : -1;
}

int ImageSize(int width, int height, int align) {
    int stride = RowStride(width, align);
    if (stride < 0 || height < 0) {
        return -1;
    }
    long long size = (long long)height * stride;
    return size <= INT_MAX ? (int)size : -1;
}

BYTE* AllocImage(int width, int height, int align) {
    int size = ImageSize(width, height, align);
    if (size < 0) {
        return nullptr;
    }
    return (BYTE*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)size);
}

BYTE* FreeImage(BYTE* bits) {
    if (bits) {
        HeapFree(GetProcessHeap(), 0, bits);
    }
    return nullptr;
}

namespace {

WORD BitCountForDepth(int depth) {
    if (depth > 24) {
        return 32;
    }
    if (depth > 8) {
        return 24;
    }
    if (depth > 4) {
        return 8;
    }
    if (depth > 1) {
        return 4;
    }
    return 1;
}

}  // namespace

int InitBitmapInfoHeader(BITMAPINFOHEADER* header, int width, int height, int entries, int depth) {
    WORD bitCount = BitCountForDepth(depth);
    int colors = bitCount <= 8 ? 1 << bitCount : 0;  // what a colour table can address

    memset(header, 0, sizeof *header);
    header->biSize = sizeof *header;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = bitCount;
    header->biCompression = BI_RGB;
    if (bitCount < 24) {
        header->biClrUsed = (DWORD)(colors < entries ? colors : entries);
    }
    // Each row is padded to a whole number of 32-bit words.
    header->biSizeImage = (((DWORD)bitCount * (DWORD)width + 31) >> 5) * 4 * (DWORD)height;
    return bitCount <= 8 ? colors : 0;
}

void UnrollFrameRing(BYTE* bits, int width, int height, int* base) {
    if (!bits || !base || *base <= 0 || *base >= height) {
        if (base) *base = 0;
        return;
    }
    int stride = RowStride(width, 4);
    std::rotate(bits, bits + (size_t)*base * stride, bits + (size_t)height * stride);
    *base = 0;
}
