// The Linux benches' file of numbered rows: kCountingRows rows of a frame's stride, each
// its number (4 bytes, low byte first) and then 0x40 bytes, so that the number on the
// frame's bottom row tells how far the picture has moved, whatever a step's rows.
#pragma once

#include <string>

// The count wraps at this.
inline constexpr int kCountingRows = 16384;

// Writes it at `path` for a frame `width` pixels wide: false when it cannot be written.
bool MakeCountingFile(const std::string& path, int width);
