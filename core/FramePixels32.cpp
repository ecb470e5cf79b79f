#include "core/FramePixels32.h"

#include <string.h>

// Four pixels are twelve bytes, three 32-bit words read little-endian (as every Windows
// processor and this project's native builds are):
//
//   word a           word b           word c
//   B0 G0 R0 B1  |   G1 R1 B2 G2  |   R2 B3 G3 R3
//
// pixel 0 is a's low three bytes, pixel 1 a's top byte and b's low two, pixel 2 b's top
// two bytes and c's low one, pixel 3 c's top three.
void FrameRowToPixels32(const BYTE* row, int count, DWORD* pixels) {
    int i = 0;
    for (; i + 4 <= count; i += 4, row += 12) {
        DWORD a, b, c;
        memcpy(&a, row, 4);
        memcpy(&b, row + 4, 4);
        memcpy(&c, row + 8, 4);
        pixels[i] = a & 0xFFFFFF;
        pixels[i + 1] = (a >> 24 | b << 8) & 0xFFFFFF;
        pixels[i + 2] = (b >> 16 | c << 16) & 0xFFFFFF;
        pixels[i + 3] = c >> 8;
    }
    for (; i < count; i++, row += 3) {
        pixels[i] = row[0] | (DWORD)row[1] << 8 | (DWORD)row[2] << 16;
    }
}
