// Frame pixels to image pixels by byte shuffles, for the formats whose every channel is a
// whole byte of a 24- or 32-bit pixel (the usual true-colour formats, either byte order).
// Each output byte of four pixels is one frame byte or zero, so one control of 16 bytes
// says the whole conversion:
//
//   frame bytes   B0 G0 R0 B1 G1 R1 B2 G2 R2 B3 G3 R3 (12)
//   control[i]    index 0..11 of the frame byte that image byte i takes, 0x80 for none
//   fill[i]       ORed into image byte i: the padding bits of a 32-bit pixel, set
//   image bytes   four pixels of 3 or 4 bytes (12 or 16)
//
// The processor's vector shuffle does four pixels (SSSE3) or eight (AVX2) an instruction;
// the choice is made at run time, and where none is there the plain loop does all of it.
#pragma once

#include "platform/Platform.h"

enum PixelVector {
    PixelVectorNone,   // the plain loop
    PixelVectorSsse3,  // 16-byte shuffles
    PixelVectorAvx2,   // 32-byte shuffles (32-bit pixels; 24-bit ones take SSSE3's)
};

// The fastest shuffle this processor has.
PixelVector BestPixelVector(void);
// Converts the first pixels of one row of `width` pixels from `source` (3 bytes a pixel)
// to `target` (`bytes` 3 or 4 a pixel) with `control` and `fill`; returns how many it did, a multiple
// of 4 that leaves a short tail to the plain loop. Reads no byte beyond the row's 3*width
// and writes none beyond its bytes*width. 0 with PixelVectorNone.
int ShuffleFrameRow(PixelVector vector, const unsigned char control[16], const unsigned char fill[16], int bytes,
                    const BYTE* source, char* target, int width);
