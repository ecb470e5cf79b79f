/*
 * Writes the numbered rows from one reused buffer, changing only its first four bytes.
 */
#include "bench/support/CountingFile.h"

#include "core/FrameBits.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

bool MakeCountingFile(const std::string& path, int width) {
    int stride = RowStride(width, 4);
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    std::vector<unsigned char> row((size_t)stride, 0x40);
    for (uint32_t i = 0; i < (uint32_t)kCountingRows; i++) {
        // Copies in the machine's byte order: on a little-endian one, row 258 begins 02 01 00 00.
        memcpy(row.data(), &i, 4);
        fwrite(row.data(), 1, row.size(), file);
    }
    return fclose(file) == 0;
}
