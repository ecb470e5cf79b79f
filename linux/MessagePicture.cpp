/*
 * Turns the saver's message into placed lines of text and draws them band by band. LayOutMessage
 * sizes the font from the window's height, wraps the text and records each line's left edge and
 * width; MessageArea and DrawMessageBand work from that layout. Lines are kept as ranges into the
 * text, so drawing needs the same string that was laid out, and the font still at the size the
 * layout gave it.
 */
#include "linux/MessagePicture.h"

#include "core/ColorDepthText.h"

#include <string.h>

namespace {

const int kSmallestPixels = 14;
const int kLargestPixels = 160;
const int kHeightShare = 30;

int FontWidth(void* font, const char* run, int length) {
    return TextFontWidth((TextFont*)font, std::string(run, (size_t)length));
}

}  // namespace

int MessageTextPixels(int height) {
    // 1080 rows give 36 and 2160 give 72; 300 would give 10 and is raised to 14.
    int pixels = height / kHeightShare;
    return pixels < kSmallestPixels ? kSmallestPixels : pixels > kLargestPixels ? kLargestPixels : pixels;
}

std::string SaverMessageString(const SaverModel* model, const SaverMessageFacts& facts) {
    size_t place = facts.place ? strlen(facts.place) : 0;
    size_t problem = facts.problem ? strlen(facts.problem) : 0;
    // Room for the folder's name and the problem in the longest of the texts.
    std::string text(place + problem + sizeof kColorDepthText, '\0');
    if (!SaverMessageText(model, facts, &text[0], (int)text.size())) {
        return "";
    }
    // The buffer was sized for the longest case; without this cut, size() would count the zeros
    // after the text.
    text.resize(strlen(text.c_str()));
    return text;
}

bool LayOutMessage(TextFont* font, const std::string& text, int width, int height, MessageLayout* layout) {
    layout->lines.clear();
    layout->lefts.clear();
    layout->widths.clear();
    layout->top = 0;
    if (!TextFontOpen(font) || width <= 0 || height <= 0) {
        return false;
    }
    int pixels = MessageTextPixels(height);
    TextFontSize(font, pixels);
    layout->lineHeight = TextFontLineHeight(font);
    layout->ascent = TextFontAscent(font);
    // The line height is a divisor below, so a font that reports none gets the pixel size instead.
    if (layout->lineHeight <= 0) {
        layout->lineHeight = pixels;
    }
    // A margin of two text heights each side while the window is wide enough for it.
    int margin = width > 8 * pixels ? 2 * pixels : 0;
    // As many lines as the window has room for, and one more that it cuts.
    layout->lines.resize((size_t)(height / layout->lineHeight + 1));
    // FontWidth measures with the size set above, so TextFontSize has to come first. The array is
    // then cut to the lines really filled.
    int count = SaverWrapText(text.c_str(), width - 2 * margin, FontWidth, font, layout->lines.data(),
                              (int)layout->lines.size());
    layout->lines.resize((size_t)count);
    for (const SaverTextLine& line : layout->lines) {
        int lineWidth = FontWidth(font, text.c_str() + line.start, line.length);
        int left = (width - lineWidth) / 2;
        // A line wider than the window starts at 0, so its beginning shows and its end is lost.
        layout->lefts.push_back(left < 0 ? 0 : left);
        layout->widths.push_back(lineWidth);
    }
    int block = count * layout->lineHeight;
    layout->top = block < height ? (height - block) / 2 : 0;
    return true;
}

void MessageArea(const MessageLayout& layout, int width, int height, int* left, int* top, int* right,
                 int* bottom) {
    *left = width;
    *right = 0;
    // With left at the width and right at 0, a layout without lines ends as the empty rectangle.
    for (size_t i = 0; i < layout.lines.size(); i++) {
        int end = layout.lefts[i] + layout.widths[i];
        *left = layout.lefts[i] < *left ? layout.lefts[i] : *left;
        *right = end > *right ? end : *right;
    }
    *right = *right < width ? *right : width;
    *top = layout.top < height ? layout.top : height;
    int end = layout.top + (int)layout.lines.size() * layout.lineHeight;
    *bottom = end < height ? end : height;
    if (*right <= *left || *bottom <= *top) {
        *left = *top = *right = *bottom = 0;
    }
}

void DrawMessageBand(TextFont* font, const std::string& text, const MessageLayout& layout, uint32_t* pixels,
                     int stride, int bandLeft, int bandTop, int bandWidth, int bandRows) {
    int lineTop = layout.top;
    for (size_t i = 0; i < layout.lines.size(); i++) {
        // A line that straddles two bands is drawn in both, with band-relative positions that may
        // be negative.
        if (lineTop + layout.lineHeight > bandTop && lineTop < bandTop + bandRows) {
            const SaverTextLine& line = layout.lines[i];
            TextFontDraw(font, pixels, stride, bandWidth, bandRows, layout.lefts[i] - bandLeft,
                         lineTop - bandTop + layout.ascent, text.substr((size_t)line.start, (size_t)line.length),
                         kMessageInk);
        }
        // Skipped lines advance the position too, or later ones would move up.
        lineTop += layout.lineHeight;
    }
}
