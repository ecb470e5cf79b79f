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

namespace {

// Two text heights each side, but no more than a sixteenth of the width: a preview's few
// pixels go to the words.
int Margin(int width, int pixels) {
    int margin = 2 * pixels;
    return margin < width / 16 ? margin : width / 16;
}

// Lays `text` out at `pixels` into as many lines as the window holds whole and one more:
// true when every word is in lines that the window holds, each within its width.
bool LayOutAt(TextFont* font, const std::string& text, int width, int height, int pixels,
              MessageLayout* layout) {
    TextFontSize(font, pixels);
    layout->pixels = pixels;
    layout->lineHeight = TextFontLineHeight(font);
    layout->ascent = TextFontAscent(font);
    if (layout->lineHeight <= 0) {
        layout->lineHeight = pixels;
    }
    int room = height / layout->lineHeight;
    int lineWidth = width - 2 * Margin(width, pixels);
    layout->lines.resize((size_t)room + 1);
    int count = SaverWrapText(text.c_str(), lineWidth, FontWidth, font, layout->lines.data(), room + 1);
    layout->lines.resize((size_t)count);
    if (count > room) {
        return false;
    }
    // Only a line of one character can be wider: the window is narrower than that character.
    for (const SaverTextLine& line : layout->lines) {
        if (FontWidth(font, text.c_str() + line.start, line.length) > lineWidth) {
            return false;
        }
    }
    return true;
}

// The ellipsis in the font's own glyph, or three full stops in a font without one.
std::string Ellipsis(const TextFont* font) {
    return TextFontHasCharacter(font, 0x2026) ? "\u2026" : "...";
}

// At the smallest size: the lines the window holds, the last one cut back, a word at a
// time (a broken word's part a character at a time), until its ellipsis fits after it.
void CutToFit(TextFont* font, const std::string& text, int width, int height, MessageLayout* layout) {
    LayOutAt(font, text, width, height, kMessageLegiblePixels, layout);
    int lineWidth = width - 2 * Margin(width, kMessageLegiblePixels);
    size_t room = (size_t)(height / layout->lineHeight);
    layout->ellipsis = Ellipsis(font);
    int ellipsisWidth = TextFontWidth(font, layout->ellipsis);
    if (room == 0 || ellipsisWidth > lineWidth) {
        layout->lines.clear();
        layout->ellipsis.clear();
        return;
    }
    // The lines the window holds, up to one too wide for it (a character wider than the
    // window is narrow); the ellipsis alone where that is the first.
    size_t kept = 0;
    while (kept < room && kept < layout->lines.size() &&
           FontWidth(font, text.c_str() + layout->lines[kept].start, layout->lines[kept].length) <= lineWidth) {
        kept++;
    }
    layout->lines.resize(kept);
    if (kept == 0) {
        layout->lines.push_back({0, 0});
    }
    SaverTextLine& last = layout->lines.back();
    const char* run = text.c_str() + last.start;
    while (last.length > 0 && FontWidth(font, run, last.length) + ellipsisWidth > lineWidth) {
        int space = last.length - 1;
        while (space > 0 && run[space] != ' ') {
            space--;
        }
        if (space > 0) {
            while (space > 0 && run[space - 1] == ' ') {
                space--;
            }
            last.length = space;
        } else {
            // One word: its last UTF-8 character (continuation bytes 10xxxxxx and the one
            // before them) goes.
            do {
                last.length--;
            } while (last.length > 0 && (run[last.length] & 0xc0) == 0x80);
        }
    }
}

}  // namespace

bool LayOutMessage(TextFont* font, const std::string& text, int width, int height, MessageLayout* layout) {
    layout->lines.clear();
    layout->lefts.clear();
    layout->widths.clear();
    layout->ellipsis.clear();
    layout->pixels = 0;
    layout->top = 0;
    if (!TextFontOpen(font) || width <= 0 || height <= 0) {
        return false;
    }
    int largest = MessageTextPixels(height);
    if (!LayOutAt(font, text, width, height, largest, layout)) {
        // The largest size below that fits (fitting grows with smaller sizes, near enough
        // for halving: the size chosen is the one tried last, and fits).
        int fits = 0;
        for (int low = kMessageLegiblePixels, high = largest - 1; low <= high;) {
            int middle = (low + high) / 2;
            if (LayOutAt(font, text, width, height, middle, layout)) {
                fits = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        if (fits == 0) {
            CutToFit(font, text, width, height, layout);
        } else if (fits != layout->pixels) {
            LayOutAt(font, text, width, height, fits, layout);
        }
    }
    for (size_t i = 0; i < layout->lines.size(); i++) {
        const SaverTextLine& line = layout->lines[i];
        int lineWidth = FontWidth(font, text.c_str() + line.start, line.length);
        if (i + 1 == layout->lines.size()) {
            lineWidth += TextFontWidth(font, layout->ellipsis);
        }
        int left = (width - lineWidth) / 2;
        layout->lefts.push_back(left < 0 ? 0 : left);
        layout->widths.push_back(lineWidth);
    }
    int block = (int)layout->lines.size() * layout->lineHeight;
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
        if (lineTop + layout.lineHeight > bandTop && lineTop < bandTop + bandRows) {
            const SaverTextLine& line = layout.lines[i];
            std::string words = text.substr((size_t)line.start, (size_t)line.length);
            if (i + 1 == layout.lines.size()) {
                words += layout.ellipsis;
            }
            TextFontDraw(font, pixels, stride, bandWidth, bandRows, layout.lefts[i] - bandLeft,
                         lineTop - bandTop + layout.ascent, words, kMessageInk);
        }
        lineTop += layout.lineHeight;
    }
}
