/*
 * Scrolls a frame by sliding its start down a double-height block, so the core only reads the new
 * strip; the frame is copied back up when room runs out.
 */
#include "x11/FrameWindow.h"

#include "core/FrameBits.h"
#include "windows/ScrollStep.h"

#include <string.h>

int FrameWindowCreate(FrameWindow* window, int width, int height) {
    *window = FrameWindow{};
    window->block = AllocImage(width, 2 * height, 4);
    if (!window->block) {
        return 0;
    }
    window->width = width;
    window->height = height;
    window->start = height;
    memset(FrameWindowBits(window), 0xFF, ImageSize(width, height, 4));
    return 1;
}

void FrameWindowFree(FrameWindow* window) {
    FreeImage(window->block);
    *window = FrameWindow{};
}

BYTE* FrameWindowBits(const FrameWindow* window) {
    if (!window->block) {
        return nullptr;
    }
    return window->block + (size_t)window->start * RowStride(window->width, 4);
}

DriveStream* FrameWindowStep(FrameWindow* window, DriveStream* stream) {
    if (!window->block || !stream) {
        return stream;
    }
    int rows = ScrollStepRows(window->height);
    // A strip as high as the frame replaces every row in place, so start stays.
    if (rows < window->height) {
        // With height 100 and 30 rows a step, start goes 100, 70, 40, 10; then 10 < 30 forces the
        // copy.
        if (window->start < rows) {
            size_t stride = (size_t)RowStride(window->width, 4);
            // The two ranges overlap whenever start is above 0, hence memmove.
            memmove(window->block + window->height * stride, FrameWindowBits(window), window->height * stride);
            window->start = window->height;
        }
        window->start -= rows;
    }
    // A step of a frame as high as the strip: keep is 0, the core reads the strip alone.
    return ScrollFrameBits(stream, FrameWindowBits(window), window->width, rows);
}
