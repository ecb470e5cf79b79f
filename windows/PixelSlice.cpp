#include "windows/PixelSlice.h"

#include "core/FrameBits.h"
#include "core/FramePixels32.h"

#include <string.h>

int PixelSliceFit(PixelSlice* slice, int width, int bytes) {
    PixelSliceFree(slice);
    if (width < 1) {
        return 0;
    }
    long long rowBytes = 4LL * width;
    long long rows = bytes / rowBytes > 0 ? bytes / rowBytes : 1;
    if (rows * rowBytes > 0x7fffffff) {
        return 0;
    }
    slice->pixels = (DWORD*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)(rows * rowBytes));
    if (!slice->pixels) {
        return 0;
    }
    slice->width = width;
    slice->rows = (int)rows;
    return 1;
}

void PixelSliceFree(PixelSlice* slice) {
    if (slice->pixels) {
        HeapFree(GetProcessHeap(), 0, slice->pixels);
    }
    *slice = PixelSlice{};
}

int PaintThroughSlice(PixelSlice* slice, HDC dc, const BYTE* bits, int width, int height, int destX,
                      int destY, int partWidth, int partHeight, int sourceX, int sourceTop) {
    if (!dc || !bits || !slice->pixels || partWidth > slice->width) {
        return 0;
    }
    int stride = RowStride(width, 4);
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    // From the part's top down, a slice at a time. A slice is a bottom-up DIB like the
    // frame bits: its row k is memory row `first` + k, `first` being the memory row of
    // the slice's bottom row (picture rows count from the top, memory rows from the
    // bottom).
    for (int done = 0; done < partHeight;) {
        int rows = partHeight - done < slice->rows ? partHeight - done : slice->rows;
        int first = height - (sourceTop + done) - rows;
        for (int k = 0; k < rows; k++) {
            FrameRowToPixels32(bits + (size_t)(first + k) * stride + (size_t)3 * sourceX, partWidth,
                               slice->pixels + (size_t)k * partWidth);
        }
        InitBitmapInfoHeader(&info.bmiHeader, partWidth, rows, 0, 32);
        StretchDIBits(dc, destX, destY + done, partWidth, rows, 0, 0, partWidth, rows, slice->pixels, &info,
                      DIB_RGB_COLORS, SRCCOPY);
        done += rows;
    }
    return 1;
}
