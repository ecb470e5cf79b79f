// A message as both Linux front ends show it instead of the picture: light words on a dark
// ground (a screen saver never lights the screen up white), the text's height a fixed
// share of the window's so that it reads alike on a small window and at 4K, broken
// between words to fit the width with a margin, each line centred, the lines together
// centred in the window. Fonts differ in width and line height (Noto Sans's lines are a
// fifth taller than DejaVu Sans's), so the text shrinks until its lines fit the
// window whole, down to a legible floor; below that, the last line that fits ends in an
// ellipsis after the words that still fit. Drawn onto XRGB8888 pixels a band of rows at a time, so that a
// window too large for its picture needs no image of its whole size to say so.
#pragma once

#include "core/SaverMessage.h"
#include "linux/TextFont.h"

#include <stdint.h>

#include <string>
#include <vector>

inline constexpr uint32_t kMessageGround = 0x000000;
inline constexpr uint32_t kMessageInk = 0xE0E0E0;

// The text shown instead of the picture (SaverMessageText), whole; "" while the picture
// shows.
std::string SaverMessageString(const SaverModel* model, const SaverMessageFacts& facts);

// The font's pixel size for a window `height` pixels high where the text fits: 1/30 of
// it, no smaller than a small desktop font and no larger than a heading on a wall-sized
// screen.
int MessageTextPixels(int height);
// The smallest size the text shrinks to before words are left out.
inline constexpr int kMessageLegiblePixels = 9;

struct MessageLayout {
    int pixels;      // the font's size
    int lineHeight;  // from one line's top to the next's
    int ascent;      // from a line's top to its baseline
    int top;         // the first line's top in the window
    std::vector<SaverTextLine> lines;
    std::vector<int> lefts;   // each line's left edge in the window
    std::vector<int> widths;  // each line's width (the last's with the ellipsis)
    std::string ellipsis;     // drawn after the last line: "" when the whole text shows
};

// Sizes the font and breaks `text` into lines that the window holds whole, each within
// its width: false, and no lines, when there is no font to draw with; no lines when the
// window is too small for one line of an ellipsis.
bool LayOutMessage(TextFont* font, const std::string& text, int width, int height, MessageLayout* layout);

// The part of a width x height window the lines cover (left, top, right, bottom), clipped
// to the window; empty (right <= left) without lines.
void MessageArea(const MessageLayout& layout, int width, int height, int* left, int* top, int* right,
                 int* bottom);

// Draws the lines' parts that lie in the window's columns bandLeft .. bandLeft+bandWidth-1
// and rows bandTop .. bandTop+bandRows-1 onto `pixels` (bandRows rows of bandWidth pixels,
// `stride` bytes apart, already the ground).
void DrawMessageBand(TextFont* font, const std::string& text, const MessageLayout& layout, uint32_t* pixels,
                     int stride, int bandLeft, int bandTop, int bandWidth, int bandRows);
