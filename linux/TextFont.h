// Text for the messages and the frame rate of both Linux front ends: the desktop's
// sans-serif font as fontconfig names it, drawn by FreeType in grey levels onto XRGB8888
// pixels (no window system: the front end puts the pixels where it shows them).
#pragma once

#include <stdint.h>

#include <string>

// The advances of the characters measured at the font's size, by the character's low
// bits: a message's layout measures its lines many times over, and a glyph's load from
// the face costs microseconds.
struct TextAdvance {
    uint32_t tag;  // the character + 1; 0: none measured here
    int advance;
};
inline constexpr int kTextAdvances = 256;

struct TextFont {
    void* library;  // FT_Library, null until opened
    void* face;     // FT_Face
    bool tried;     // an open was tried (and, without a face, failed: no text is drawn)
    int pixelSize;
    TextAdvance advances[kTextAdvances];  // emptied when the size changes
};

// Opens the font once (later calls do nothing): 1, or 0 when there is none to draw with.
int TextFontOpen(TextFont* font);
void TextFontClose(TextFont* font);
// Sets the size of the text: `pixels` tall from line to line, about.
void TextFontSize(TextFont* font, int pixels);
// The font's line height and how far the baseline lies below a line's top, in pixels.
int TextFontLineHeight(const TextFont* font);
int TextFontAscent(const TextFont* font);
// Whether the font has a glyph of its own for the Unicode `character`.
bool TextFontHasCharacter(const TextFont* font, uint32_t character);
// The width of `text` (UTF-8; a byte that starts no valid character counts as one
// replacement character) in pixels.
int TextFontWidth(TextFont* font, const std::string& text);
// Draws `text` with its baseline at `baseline` from `left` on, in `color` over what the
// pixels hold (blended by the glyphs' grey levels), clipped to width x height.
void TextFontDraw(TextFont* font, uint32_t* pixels, int stride, int width, int height, int left,
                     int baseline, const std::string& text, uint32_t color);
