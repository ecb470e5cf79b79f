#include "windows/BitmapPainter.h"

#include "core/FrameBits.h"

#include <stddef.h>
#include <string.h>

namespace {

// BITMAPINFO declares a one-entry colour table; the device reads as many entries as the
// header says, so the painter keeps a full 256-entry table right behind the header.
struct FullBitmapInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

// The colour table of a packed DIB starts biSize bytes after the header; only the low
// word of biSize counts for that offset.
RGBQUAD* ColorTableOf(const BITMAPINFOHEADER* header) {
    return (RGBQUAD*)((const BYTE*)header + LOWORD(header->biSize));
}

}  // namespace

int PaintDIB(HDC dc, int depth, const DWORD* colours, int count, const BYTE* bits, int width,
             int height, int destX, int destY, int destWidth, int destHeight, int sourceX,
             int sourceTop, int sourceWidth, int sourceHeight) {
    if (!dc || !bits) {
        return 0;
    }
    if (count > 256) {
        count = 256;
    }
    if (count < 0 || !colours) {
        count = 0;
    }

    FullBitmapInfo info;
    InitBitmapInfoHeader(&info.header, width, height, count, depth);
    memset(info.colors, 0, sizeof info.colors);
    if (count > 0) {
        memcpy(info.colors, colours, (size_t)count * sizeof(DWORD));
    }
    info.header.biSize = sizeof(BITMAPINFOHEADER);

    HPALETTE palette = nullptr;
    HPALETTE previousPalette = nullptr;
    if (depth == 8) {
        palette = CreateDIBPalette((const DWORD*)info.colors, count);
        if (palette) {
            previousPalette = SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
        }
    }

    int previousMode = SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);

    // The rows are bottom-up, and for such a DIB the source y of StretchDIBits counts
    // from the bottom row: the source rectangle spans memory rows
    // height - sourceTop - sourceHeight up to height - sourceTop - 1.
    int sourceY = height - sourceTop - sourceHeight;
    StretchDIBits(dc, destX, destY, destWidth, destHeight, sourceX, sourceY, sourceWidth,
                  sourceHeight, bits, (const BITMAPINFO*)&info, DIB_RGB_COLORS, SRCCOPY);

    SetStretchBltMode(dc, previousMode);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    if (palette) {
        SelectPalette(dc, previousPalette, FALSE);
        DeleteObject(palette);
    }
    return 1;
}

HPALETTE CreateDIBPalette(const DWORD* colours, int count) {
    if (!colours || count <= 0) {
        return nullptr;
    }
    size_t size = offsetof(LOGPALETTE, palPalEntry) + (size_t)count * sizeof(PALETTEENTRY);
    LOGPALETTE* logical = (LOGPALETTE*)HeapAlloc(GetProcessHeap(), 0, size);
    if (!logical) {
        return nullptr;
    }
    logical->palVersion = 0x300;
    logical->palNumEntries = (WORD)count;
    PALETTEENTRY* entries = logical->palPalEntry;
    for (int i = 0; i < count; i++) {
        // Colour values are RGBQUADs read as little-endian numbers: blue is the low byte.
        entries[i].peRed = (BYTE)(colours[i] >> 16);
        entries[i].peGreen = (BYTE)(colours[i] >> 8);
        entries[i].peBlue = (BYTE)colours[i];
        entries[i].peFlags = 0;
    }
    HPALETTE palette = CreatePalette(logical);
    HeapFree(GetProcessHeap(), 0, logical);
    return palette;
}

void FillPalette(BITMAPINFOHEADER* header, const DWORD* colours) {
    if (!header || header->biBitCount > 8) {
        return;
    }
    RGBQUAD* table = ColorTableOf(header);
    for (int i = 0; i < 256; i++) {
        if (colours) {
            table[i].rgbBlue = (BYTE)colours[i];
            table[i].rgbGreen = (BYTE)(colours[i] >> 8);
            table[i].rgbRed = (BYTE)(colours[i] >> 16);
        } else {
            table[i].rgbBlue = table[i].rgbGreen = table[i].rgbRed = (BYTE)i;
        }
    }
}

int PaintPackedDIB(HDC dc, const BITMAPINFOHEADER* header, const BYTE* bits, int destX, int destY,
                   int destWidth, int destHeight, int sourceX, int sourceTop, int sourceWidth,
                   int sourceHeight) {
    if (!header) {
        return 0;
    }
    int bitCount = header->biBitCount;
    int count = bitCount < 24 ? 1 << bitCount : 0;
    return PaintDIB(dc, bitCount, (const DWORD*)ColorTableOf(header), count, bits,
                    header->biWidth, header->biHeight, destX, destY, destWidth, destHeight,
                    sourceX, sourceTop, sourceWidth, sourceHeight);
}
