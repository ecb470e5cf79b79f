// Text for the messages and the frame rate: the desktop's sans-serif font as fontconfig
// names it, drawn by FreeType in grey levels onto XRGB8888 pixels, at a pixel size chosen
// for the surface so that it reads alike on a small window and at 4K.
#pragma once

#include <stdint.h>

#include <string>

struct WaylandFont {
    void* library;  // FT_Library, null until opened
    void* face;     // FT_Face
    bool tried;     // an open was tried (and, without a face, failed: no text is drawn)
    int pixelSize;
};

// Opens the font once (later calls do nothing): 1, or 0 when there is none to draw with.
int WaylandFontOpen(WaylandFont* font);
void WaylandFontClose(WaylandFont* font);
// Sets the size of the text: `pixels` tall from line to line, about.
void WaylandFontSize(WaylandFont* font, int pixels);
// The font's line height and how far the baseline lies below a line's top, in pixels.
int WaylandFontLineHeight(const WaylandFont* font);
int WaylandFontAscent(const WaylandFont* font);
// The width of `text` (UTF-8; a byte that starts no valid character counts as one
// replacement character) in pixels.
int WaylandTextWidth(WaylandFont* font, const std::string& text);
// Draws `text` with its baseline at `baseline` from `left` on, in `color` over what the
// pixels hold (blended by the glyphs' grey levels), clipped to width x height.
void WaylandDrawText(WaylandFont* font, uint32_t* pixels, int stride, int width, int height, int left,
                     int baseline, const std::string& text, uint32_t color);
