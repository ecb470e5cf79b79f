// What a message of the Linux programs looks like on a screen read back (a rig's Picture:
// width, height, At(x, y) as 0xRRGGBB): the ground dark, the words in grey levels up to a
// light ink, and nothing else; and where its lit pixels lie, to measure the text's height
// against the window's.
#pragma once

#include <stdint.h>

struct MessageShape {
    bool grey;   // every pixel a grey level (red = green = blue): no bytes of a frame
    int dark;    // pixels of the ground (black)
    int lit;     // pixels at least half lit: the words' strokes
    int top;     // the first and last row and column with a lit pixel (-1 without)
    int bottom;
    int left;
    int right;
    int litRows;  // rows with a lit pixel
};

template <class Picture>
MessageShape MeasureMessage(const Picture& picture) {
    MessageShape shape = {true, 0, 0, -1, -1, -1, -1, 0};
    for (int y = 0; y < picture.height; y++) {
        bool rowLit = false;
        for (int x = 0; x < picture.width; x++) {
            uint32_t pixel = picture.At(x, y);
            unsigned r = pixel >> 16 & 0xff, g = pixel >> 8 & 0xff, b = pixel & 0xff;
            shape.grey = shape.grey && r == g && g == b;
            shape.dark += pixel == 0;
            if (g >= 0x80) {
                shape.lit++;
                rowLit = true;
                shape.left = shape.left < 0 || x < shape.left ? x : shape.left;
                shape.right = x > shape.right ? x : shape.right;
            }
        }
        if (rowLit) {
            shape.top = shape.top < 0 ? y : shape.top;
            shape.bottom = y;
            shape.litRows++;
        }
    }
    return shape;
}

// A message, dark (nine tenths of the pixels the ground) with words in it.
template <class Picture>
bool ShowsMessage(const Picture& picture) {
    MessageShape shape = MeasureMessage(picture);
    long all = (long)picture.width * picture.height;
    return shape.grey && shape.lit > 0 && shape.dark * 10L >= all * 9;
}
