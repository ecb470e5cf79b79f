// What a front end shows instead of its picture, and how that text breaks into lines.
// The Linux programs show each of these; the Windows saver shows the colour-depth text
// alone (DrawText breaks it) and leaves a frame it cannot have empty.
#pragma once

#include "core/SaverModel.h"

// What only the front end knows of the message.
struct SaverMessageFacts {
    const char* place;    // the folder whose files are shown, as the user named it
    const char* problem;  // why they cannot be read now, in the system's words; null or
                          // empty while they can
    bool imageMade;       // the front end has its own image of the frame's size (false:
                          // it could not be had, as for a frame too large)
};

// The text shown instead of the picture, in `out` (cut to fit `size` bytes and always
// terminated): 1 with it, 0 when the picture shows (`out` empty). The first that applies:
//   a display that cannot show the frame      the colour-depth text (ColorDepthText.h)
//   a problem reading the files               "The folder PLACE cannot be read: PROBLEM."
//   a frame laid out whose bits, or whose     "This window is too large for the picture."
//   image, could not be had
int SaverMessageText(const SaverModel* model, const SaverMessageFacts& facts, char* out, int size);

// One line of a text: its first byte and its length.
struct SaverTextLine {
    int start;
    int length;
};
// The width of `length` bytes from `run` in the front end's units (its font's pixels).
typedef int (*SaverTextWidth)(void* context, const char* run, int length);
// Breaks `text` between words (at spaces) into lines no wider than `width`: as many words
// a line as fit; a word wider than a line alone (a long folder's name) is broken between
// its UTF-8 characters, at least one a line however narrow. The spaces between lines
// belong to none.
// Stores each line's place in `text` in `lines`, up to `most` of them: the number stored.
int SaverWrapText(const char* text, int width, SaverTextWidth measure, void* context, SaverTextLine* lines,
                  int most);
