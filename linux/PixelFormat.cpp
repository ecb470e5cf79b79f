#include "linux/PixelFormat.h"

#include "core/FrameBits.h"

#include <string.h>

namespace {

// The lowest set bit and the number of bits of a mask; false for 0 or a mask with gaps.
bool MaskShape(uint32_t mask, int* shift, int* bits) {
    if (mask == 0) {
        return false;
    }
    *shift = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        (*shift)++;
    }
    *bits = 0;
    while (mask & 1u) {
        mask >>= 1;
        (*bits)++;
    }
    return mask == 0;
}

bool FillTable(uint32_t mask, uint32_t* table) {
    int shift;
    int bits;
    if (!MaskShape(mask, &shift, &bits)) {
        return false;
    }
    for (uint32_t value = 0; value < 256; value++) {
        uint32_t scaled;
        if (bits <= 8) {
            scaled = value >> (8 - bits);
        } else {
            // Repeat the byte's bits down to the width: 0xff stays all ones.
            scaled = 0;
            for (int filled = 0; filled < bits; filled += 8) {
                scaled = (scaled << 8) | value;
            }
            int excess = ((bits + 7) / 8) * 8 - bits;
            scaled >>= excess;
        }
        table[value] = (scaled << shift) & mask;
    }
    return true;
}

void PutPixel(char* out, uint32_t pixel, int bytes, bool msbFirst) {
    for (int i = 0; i < bytes; i++) {
        int shift = msbFirst ? 8 * (bytes - 1 - i) : 8 * i;
        out[i] = (char)(pixel >> shift);
    }
}

// The byte of a `bytes`-byte pixel, in the image's order, that a mask of one whole byte
// covers; -1 for any other mask.
int MaskByte(uint32_t mask, int bytes, bool msbFirst) {
    for (int k = 0; k < bytes; k++) {
        if (mask == 0xffu << (8 * k)) {
            return msbFirst ? bytes - 1 - k : k;
        }
    }
    return -1;
}

// Fills the shuffle of four pixels for a format of whole-byte channels: false for others.
bool FillShuffle(PixelFormat* format) {
    int bytes = format->bitsPerPixel / 8;
    if (bytes != 3 && bytes != 4) {
        return false;
    }
    // Frame bytes are blue, green, red: index 0, 1, 2 of each pixel.
    int at[3] = {MaskByte(format->blueMask, bytes, format->msbFirst),
                 MaskByte(format->greenMask, bytes, format->msbFirst),
                 MaskByte(format->redMask, bytes, format->msbFirst)};
    if (at[0] < 0 || at[1] < 0 || at[2] < 0) {
        return false;
    }
    memset(format->shuffle, 0x80, sizeof format->shuffle);
    memset(format->fill, 0, sizeof format->fill);
    for (int pixel = 0; pixel < 4; pixel++) {
        if (bytes == 4) {
            PutPixel((char*)format->fill + pixel * 4, format->padding, 4, format->msbFirst);
        }
        for (int channel = 0; channel < 3; channel++) {
            format->shuffle[pixel * bytes + at[channel]] = (unsigned char)(pixel * 3 + channel);
        }
    }
    return true;
}

bool HostIsLittleEndian() {
    const uint16_t one = 1;
    return *(const uint8_t*)&one == 1;
}

}  // namespace

int PixelFormatInit(PixelFormat* format) {
    if (format->bitsPerPixel != 16 && format->bitsPerPixel != 24 && format->bitsPerPixel != 32) {
        return 0;
    }
    if (!FillTable(format->redMask, format->red) || !FillTable(format->greenMask, format->green) ||
        !FillTable(format->blueMask, format->blue)) {
        return 0;
    }
    format->padding =
        format->bitsPerPixel == 32 ? ~(format->redMask | format->greenMask | format->blueMask) : 0;
    format->plain = format->bitsPerPixel == 32 && !format->msbFirst && HostIsLittleEndian() &&
                    format->redMask == 0xff0000u && format->greenMask == 0xff00u &&
                    format->blueMask == 0xffu;
    format->vector = FillShuffle(format) ? BestPixelVector() : PixelVectorNone;
    return 1;
}

void ConvertFrameRows(const PixelFormat& format, const FrameStore& frame, int top, int count, char* image,
                      int bytesPerLine) {
    int width = frame.width;
    int bytes = format.bitsPerPixel / 8;
    for (int row = top; row < top + count; row++) {
        const BYTE* source = FrameStoreRowFromTop(&frame, row);
        // The frame bits are bottom-up, so each row read here lies just below the one
        // before it in memory: the processor's own prefetch, which follows rising
        // addresses, starts over at every row and a whole frame's loads wait on memory.
        // The next row is asked for ahead while this one is converted.
        if (row + 1 < top + count) {
            const char* next = (const char*)FrameStoreRowFromTop(&frame, row + 1);
            for (int at = 0; at < 3 * width; at += 64) {
                __builtin_prefetch(next + at);
            }
        }
        char* target = image + (size_t)(row - top) * bytesPerLine;
        // The vector shuffle takes what it can of the row, the loops below the rest.
        int x = ShuffleFrameRow(format.vector, format.shuffle, format.fill, bytes, source, target, width);
        source += 3 * x;
        target += (size_t)bytes * x;
        if (format.plain) {
            // The frame's B, G, R bytes are the low three bytes of the pixel already. Four
            // pixels are three little-endian words of the frame bits:
            //   w0 = B0 G0 R0 B1   w1 = G1 R1 B2 G2   w2 = R2 B3 G3 R3
            const uint32_t top = 0xFF000000u;
            for (; x + 4 <= width; x += 4, source += 12, target += 16) {
                uint32_t w[3];
                memcpy(w, source, 12);
                uint32_t pixels[4] = {w[0] | top, w[0] >> 24 | w[1] << 8 | top, w[1] >> 16 | w[2] << 16 | top,
                                      w[2] >> 8 | top};
                memcpy(target, pixels, 16);
            }
            for (; x < width; x++, source += 3, target += 4) {
                uint32_t pixel = (uint32_t)source[0] | (uint32_t)source[1] << 8 | (uint32_t)source[2] << 16 | top;
                memcpy(target, &pixel, 4);
            }
            continue;
        }
        for (; x < width; x++, source += 3, target += bytes) {
            uint32_t pixel = format.blue[source[0]] | format.green[source[1]] | format.red[source[2]] | format.padding;
            PutPixel(target, pixel, bytes, format.msbFirst);
        }
    }
}

void ConvertXrgbRows(const PixelFormat& format, const uint32_t* pixels, int stride, int width, int count,
                     char* target, int bytesPerLine) {
    int bytes = format.bitsPerPixel / 8;
    for (int row = 0; row < count; row++) {
        const uint32_t* source = (const uint32_t*)((const char*)pixels + (size_t)row * stride);
        char* out = target + (size_t)row * bytesPerLine;
        for (int x = 0; x < width; x++, out += bytes) {
            uint32_t c = source[x];
            PutPixel(out,
                     format.red[(c >> 16) & 0xff] | format.green[(c >> 8) & 0xff] | format.blue[c & 0xff] |
                         format.padding,
                     bytes, format.msbFirst);
        }
    }
}
