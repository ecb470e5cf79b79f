// Frame bits to the pixels of a display's image. The frame bits are bottom-up rows of
// blue, green, red bytes (padded to 4 bytes); the image is top-down rows of pixels in the
// display's format, which the front end reads from its display as masks, a pixel size
// and a byte order:
//
//   frame bits (picture rows)    image (top-down)
//   row height-1  B G R B G R .. row 0   p p p ..   each p one pixel of bitsPerPixel,
//   ...                          ...                red, green and blue at their masks,
//   row 0         B G R ...      row height-1       bytes in the image's byte order
//
// so frame row r from the top is picture row height-1-r, wherever the frame store's ring
// keeps it (FrameStoreRowFromTop).
#pragma once

#include "core/FrameStore.h"
#include "linux/PixelShuffle.h"
#include "platform/Platform.h"

#include <stdint.h>

struct PixelFormat {
    int bitsPerPixel;  // 16, 24 or 32 are converted
    bool msbFirst;     // the image's byte order: most significant byte first
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    // Filled by PixelFormatInit: each byte value's share of a pixel, per colour.
    uint32_t red[256];
    uint32_t green[256];
    uint32_t blue[256];
    // The bits of a 32-bit pixel that no colour has, set in every pixel written: what
    // the display ignores as padding, others read as alpha (a compositor's screenshot, a
    // recorder, a visual of depth 32), and all ones is opaque there. 0 for narrower pixels.
    uint32_t padding;
    bool plain;  // 32 bits, least significant byte first, red 0xff0000 green 0xff00 blue 0xff
    // Where every channel is a whole byte of the pixel: the shuffle that converts four
    // pixels (PixelShuffle.h), with the padding bytes it sets, and the processor's fastest
    // way to run it; PixelVectorNone for the other formats, or to have the plain loop do
    // every pixel.
    unsigned char shuffle[16];
    unsigned char fill[16];
    PixelVector vector;
};

// Fills the tables for the format's masks: a channel narrower than 8 bits takes a byte's
// top bits, a wider one repeats them. 1, or 0 when the format cannot be converted (a bit
// count other than 16, 24 or 32, or a mask of 0 or with gaps).
int PixelFormatInit(PixelFormat* format);

// Writes frame rows top .. top+count-1 (counted from the top of the picture) of `frame`
// into `count` image rows from `target` on, each as wide as the frame and `bytesPerLine`
// bytes long.
void ConvertFrameRows(const PixelFormat& format, const FrameStore& frame, int top, int count, char* target,
                      int bytesPerLine);

// Writes `count` rows of `width` XRGB8888 pixels (0xXXRRGGBB, the top byte ignored, `stride` bytes apart: the
// messages' text, TextFont.h) into image rows from `target` on, `bytesPerLine` apart.
void ConvertXrgbRows(const PixelFormat& format, const uint32_t* pixels, int stride, int width, int count,
                     char* target, int bytesPerLine);
