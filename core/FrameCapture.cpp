#include "core/FrameCapture.h"

#include "core/FrameBits.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

// A capture file, little-endian throughout:
//
//   offset 0   BITMAPFILEHEADER  14 bytes  "BM", file size, 0, 0, 54
//   offset 14  BITMAPINFOHEADER  40 bytes  24 bits, BI_RGB, no colour table
//   offset 54  pixel rows                  the frame bits as they lie in memory
//
// The headers are written straight from their records, which have exactly this layout on
// every build (packed, little-endian targets only).
static_assert(sizeof(BITMAPFILEHEADER) == 14, "the file header as the file holds it");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the info header as the file holds it");
static_assert(kFrameBMPHeaderSize == 54, "both headers");

int FrameBMPHeaders(BYTE* out, int width, int height) {
    int imageSize = ImageSize(width, height, 4);
    if (imageSize < 0 || imageSize > INT_MAX - kFrameBMPHeaderSize) {
        return -1;
    }
    BITMAPINFOHEADER info;
    InitBitmapInfoHeader(&info, width, height, 0, 24);

    BITMAPFILEHEADER fileHeader;
    memset(&fileHeader, 0, sizeof fileHeader);
    fileHeader.bfType = 0x4D42;  // 'B' then 'M' in memory
    fileHeader.bfOffBits = sizeof fileHeader + sizeof info;
    fileHeader.bfSize = fileHeader.bfOffBits + (DWORD)imageSize;
    memcpy(out, &fileHeader, sizeof fileHeader);
    memcpy(out + sizeof fileHeader, &info, sizeof info);
    return imageSize;
}

int SaveFrameBMPTo(void* path, const BYTE* bits, int width, int height) {
    return SaveFrameBMP(bits, width, height, (const char*)path);
}

int SaveFrameBMP(const BYTE* bits, int width, int height, const char* path) {
    if (!bits) {
        return 1;
    }
    BYTE headers[kFrameBMPHeaderSize];
    int imageSize = FrameBMPHeaders(headers, width, height);
    if (imageSize < 0) {
        return 0;
    }

    // Binary mode: a text stream on Windows would turn every 0x0A byte into 0x0D 0x0A.
    FILE* file = fopen(path, "wb");
    if (!file) {
        return 0;
    }

    // A full disk shows up as a short write, or only when the buffer is flushed at the
    // close; either way the file is not a whole bitmap. The short file is left where it is:
    // the old contents are gone already, and removing the path could delete something
    // that is not ours.
    bool written = fwrite(headers, sizeof headers, 1, file) == 1;
    written = written && fwrite(bits, 1, (size_t)imageSize, file) == (size_t)imageSize;
    bool closed = fclose(file) == 0;
    return written && closed ? 1 : 0;
}
