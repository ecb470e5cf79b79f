// What the saver shows instead of its picture on a display of 8 bits per pixel or less,
// on every front end.
#pragma once

inline constexpr char kColorDepthText[] =
    "This screen saver requires that the color depth of the display be set to 15 bpp or "
    "greater.";
