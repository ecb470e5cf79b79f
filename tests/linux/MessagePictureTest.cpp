// The messages' layout with two fonts of different widths and line heights: every line
// whole inside its window, from the smallest preview to 4K, the text as large as fits,
// and where even the smallest text does not fit, the words that do and an ellipsis.
#include "core/ColorDepthText.h"
#include "linux/MessagePicture.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

// The text without its blanks: what the lines show, whichever places they break at.
std::string Letters(const std::string& text) {
    std::string letters;
    for (char c : text) {
        if (c != ' ') letters += c;
    }
    return letters;
}

// The font that fontconfig gives under the configuration `file`.
bool OpenFont(TextFont* font, const char* file, const char* family) {
    setenv("FONTCONFIG_FILE", file, 1);
    *font = TextFont{};
    return TextFontOpen(font) && std::string(static_cast<FT_Face>(font->face)->family_name) == family;
}

const char kFolderText[] =
    "The folder /home/someone/Pictures/an-unusually-long-folder-name-without-blanks cannot be read: "
    "Permission denied.";
const char kTooLargeText[] = "This window is too large for the picture.";

}  // namespace

TEST(MessagePicture, LinesFitTheWindowWithEitherFont) {
    struct Font {
        const char* family;
        const char* file;
    } fonts[] = {{"DejaVu Sans", VELLOMAR_FONTCONFIG_DEJAVU}, {"Noto Sans", VELLOMAR_FONTCONFIG_NOTO}};
    enum Shows {
        kWhole,    // every word
        kLongCut,  // the two longer texts cut: the first words and an ellipsis on every
                   // line the window holds (the short one whole or cut)
        kNothing,  // no line: not even an ellipsis fits
    };
    struct Case {
        int line;
        int width;
        int height;
        Shows shows;
        bool full;  // at the window's own text size (1/30 of its height)
    } cases[] = {
        {__LINE__, 150, 120, kWhole, false},   // the smallest preview
        {__LINE__, 3840, 2160, kWhole, true},  // 4K
        {__LINE__, 640, 480, kWhole, true},
        {__LINE__, 40, 600, kWhole, false},    // narrow: a long folder's name broken
        {__LINE__, 120, 36, kLongCut, false},  // room for three small lines
        {__LINE__, 300, 13, kLongCut, false},  // one small line
        {__LINE__, 6, 600, kNothing, false},   // narrower than an ellipsis
        {__LINE__, 600, 5, kNothing, false},   // lower than a line
    };
    const char* texts[] = {kColorDepthText, kFolderText, kTooLargeText};
    const int kAround = 40;  // the canvas's pixels beyond the window on each side
    for (const Font& f : fonts) {
        TextFont font;
        ASSERT_TRUE(OpenFont(&font, f.file, f.family)) << f.family;
        for (const Case& c : cases) {
            for (const char* text : texts) {
                const testing::ScopedTrace row(__FILE__, c.line, std::string(f.family) + ": " + text);
                MessageLayout layout;
                ASSERT_TRUE(LayOutMessage(&font, text, c.width, c.height, &layout));
                int count = (int)layout.lines.size();
                // Every line within the window, and the ink drawn too.
                EXPECT_GE(layout.top, 0);
                EXPECT_LE(layout.top + count * layout.lineHeight, c.height);
                for (int i = 0; i < count; i++) {
                    EXPECT_GE(layout.lefts[i], 0) << "line " << i;
                    EXPECT_LE(layout.lefts[i] + layout.widths[i], c.width) << "line " << i;
                }
                int canvasWidth = c.width + 2 * kAround, canvasHeight = c.height + 2 * kAround;
                std::vector<uint32_t> canvas((size_t)canvasWidth * canvasHeight, kMessageGround);
                DrawMessageBand(&font, text, layout, canvas.data(), canvasWidth * 4, -kAround, -kAround,
                                canvasWidth, canvasHeight);
                int outside = 0, inside = 0;
                for (int y = 0; y < canvasHeight; y++) {
                    for (int x = 0; x < canvasWidth; x++) {
                        bool in = x >= kAround && x < kAround + c.width && y >= kAround && y < kAround + c.height;
                        bool lit = canvas[(size_t)y * canvasWidth + x] != kMessageGround;
                        (in ? inside : outside) += lit;
                    }
                }
                EXPECT_EQ(0, outside) << "pixels lit outside the window";
                EXPECT_EQ(count > 0, inside > 0);
                // The words in order: all of them, or the first ones and an ellipsis.
                std::string shown;
                for (const SaverTextLine& line : layout.lines) {
                    shown += std::string(text + line.start, (size_t)line.length);
                }
                std::string all = Letters(text);
                bool cut = c.shows == kLongCut && text != kTooLargeText;
                if (c.shows == kWhole) {
                    EXPECT_EQ("", layout.ellipsis);
                } else if (c.shows == kNothing) {
                    EXPECT_EQ(0, count);
                } else if (cut) {
                    EXPECT_NE("", layout.ellipsis);
                    EXPECT_EQ(c.height / layout.lineHeight, count) << "a line the window holds left empty";
                }
                if (!layout.ellipsis.empty()) {
                    EXPECT_LT(Letters(shown).size(), all.size());
                    EXPECT_EQ(0u, all.find(Letters(shown)));
                } else if (count > 0) {
                    EXPECT_EQ(all, Letters(shown));
                }
                if (count > 0) {
                    EXPECT_GE(layout.pixels, kMessageLegiblePixels);
                    EXPECT_TRUE(layout.ellipsis.empty() || layout.pixels == kMessageLegiblePixels)
                        << "words left out before the text is at its smallest";
                }
                if (c.full) {
                    EXPECT_EQ(MessageTextPixels(c.height), layout.pixels);
                }
            }
        }
        TextFontClose(&font);
    }
}
