/*
 * Finds a sans-serif face through fontconfig, loads it with FreeType, and measures and draws UTF-8
 * text with it. The TextFont record is the only state the calls share and must start zeroed, since
 * opening reads it first. Until an open succeeds, measuring gives 0 and drawing does nothing.
 * Measuring and drawing decode text through the same function, so they agree on what counts as one
 * character.
 */
#include "linux/TextFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

FT_Face Face(const TextFont* font) {
    return static_cast<FT_Face>(font->face);
}

// The next character of UTF-8 `text` at `*at`, which moves past it; a byte that starts no
// valid character (or a character beyond Unicode) is U+FFFD and moves on by one.
uint32_t NextCharacter(const std::string& text, size_t* at) {
    // The caller must pass an `*at` below the text's size, because the first byte is read before
    // the remaining length is checked.
    const unsigned char* c = reinterpret_cast<const unsigned char*>(text.data()) + *at;
    size_t left = text.size() - *at;
    int length = c[0] < 0x80 ? 1 : (c[0] & 0xe0) == 0xc0 ? 2 : (c[0] & 0xf0) == 0xe0 ? 3 : (c[0] & 0xf8) == 0xf0 ? 4 : 0;
    if (length == 0 || (size_t)length > left) {
        (*at)++;
        return 0xfffd;
    }
    uint32_t value = length == 1 ? c[0] : length == 2 ? c[0] & 0x1f : length == 3 ? c[0] & 0x0f : c[0] & 0x07;
    for (int i = 1; i < length; i++) {
        if ((c[i] & 0xc0) != 0x80) {
            (*at)++;
            return 0xfffd;
        }
        value = (value << 6) | (c[i] & 0x3f);
    }
    // The smallest value that needs each length, indexed by length, which refuses overlong forms:
    // the bytes C0 80 decode to 0, below 0x80, and so give U+FFFD. Surrogates are refused too.
    static const uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kShortest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) {
        (*at)++;
        return 0xfffd;
    }
    *at += (size_t)length;
    return value;
}

// The colour bytes mixed; the top byte (padding, or alpha to some readers) stays the
// ground's.
uint32_t Blend(uint32_t under, uint32_t over, unsigned level) {
    uint32_t out = under & 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        unsigned a = (under >> shift) & 0xff;
        unsigned b = (over >> shift) & 0xff;
        // Adding 127 rounds to the nearest level: 0 under 101 at level 128 is 12928 / 255, which
        // gives 51 instead of 50. Level 0 keeps the ground and 255 gives the colour exactly.
        out |= ((a * (255 - level) + b * level + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

int TextFontOpen(TextFont* font) {
    if (font->tried) {
        return font->face ? 1 : 0;
    }
    // Set before anything can fail, so a failed search is not repeated at each call; TextFontClose
    // clears it.
    font->tried = true;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        return 0;
    }
    std::string file;
    int index = 0;
    // The family as a pattern's value, not a parsed name: in a font name "-" starts the
    // sizes, and "sans-serif" would ask for the family "sans", which only some
    // configurations make an alias of "sans-serif".
    FcPattern* pattern = FcPatternCreate();
    if (pattern && !FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"))) {
        FcPatternDestroy(pattern);
        pattern = nullptr;
    }
    if (pattern) {
        // Both substitutions must come before the match: they add the configuration's aliases and
        // the defaults that FcFontMatch relies on.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* path = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
            // Copied because the path belongs to `match`, which is destroyed below.
            file = reinterpret_cast<const char*>(path);
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
        }
        if (match) {
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    FT_Library library;
    if (file.empty() || FT_Init_FreeType(&library) != 0) {
        return 0;
    }
    FT_Face face;
    if (FT_New_Face(library, file.c_str(), index, &face) != 0) {
        FT_Done_FreeType(library);
        return 0;
    }
    font->library = library;
    font->face = face;
    TextFontSize(font, 16);
    return 1;
}

void TextFontClose(TextFont* font) {
    if (font->face) {
        // The face goes before its library, since FT_Done_FreeType frees the faces still open in
        // it.
        FT_Done_Face(Face(font));
    }
    if (font->library) {
        FT_Done_FreeType(static_cast<FT_Library>(font->library));
    }
    *font = TextFont{};
}

void TextFontSize(TextFont* font, int pixels) {
    if (!font->face || pixels == font->pixelSize) {
        return;
    }
    font->pixelSize = pixels;
    FT_Set_Pixel_Sizes(Face(font), 0, (FT_UInt)pixels);
    // The kept advances hold only for the size they were measured at.
    for (TextAdvance& known : font->advances) {
        known = TextAdvance{};
    }
}

int TextFontLineHeight(const TextFont* font) {
    // FreeType gives these metrics in 64ths of a pixel, so the shift by 6 leaves whole pixels.
    return font->face ? (int)(Face(font)->size->metrics.height >> 6) : 0;
}

int TextFontAscent(const TextFont* font) {
    return font->face ? (int)(Face(font)->size->metrics.ascender >> 6) : 0;
}

bool TextFontHasCharacter(const TextFont* font, uint32_t character) {
    return font->face && FT_Get_Char_Index(Face(font), character) != 0;
}

int TextFontWidth(TextFont* font, const std::string& text) {
    if (!font->face) {
        return 0;
    }
    FT_Face face = Face(font);
    int width = 0;
    for (size_t at = 0; at < text.size();) {
        uint32_t character = NextCharacter(text, &at);
        // Characters 256 apart share a slot and replace each other: U+0041 and U+0141 both use 65.
        // The tag tells which one is held.
        TextAdvance& known = font->advances[character % kTextAdvances];
        if (known.tag != character + 1) {
            // Stored before the load, so a character that fails to load is remembered with width 0
            // and not tried again.
            known = {character + 1, 0};
            if (FT_Load_Char(face, character, FT_LOAD_DEFAULT) == 0) {
                known.advance = (int)(face->glyph->advance.x >> 6);
            }
        }
        width += known.advance;
    }
    return width;
}

void TextFontDraw(TextFont* font, uint32_t* pixels, int stride, int width, int height, int left,
                     int baseline, const std::string& text, uint32_t color) {
    if (!font->face) {
        return;
    }
    FT_Face face = Face(font);
    int pen = left;
    // The stride is in bytes, while `pixels` counts four-byte pixels.
    int words = stride / 4;
    for (size_t at = 0; at < text.size();) {
        // The position has already moved on when a load fails, so the loop still ends.
        if (FT_Load_Char(face, NextCharacter(text, &at), FT_LOAD_RENDER) != 0) {
            continue;
        }
        // This is the face's single slot, overwritten by the next load.
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            for (unsigned row = 0; row < bitmap.rows; row++) {
                // `bitmap_top` counts upward from the baseline, while rows count downward.
                int y = baseline - glyph->bitmap_top + (int)row;
                if (y < 0 || y >= height) {
                    continue;
                }
                const unsigned char* levels = bitmap.buffer + (long)row * bitmap.pitch;
                for (unsigned column = 0; column < bitmap.width; column++) {
                    int x = pen + glyph->bitmap_left + (int)column;
                    if (x >= 0 && x < width && levels[column]) {
                        uint32_t* pixel = pixels + (long)y * words + x;
                        *pixel = Blend(*pixel, color, levels[column]);
                    }
                }
            }
        }
        // Also reached when no bitmap was drawn, so a space still moves the pen.
        pen += (int)(glyph->advance.x >> 6);
    }
}
