#include "core/SaverMessage.h"

#include "core/ColorDepthText.h"

#include <string.h>

namespace {

// The frame bits or the front end's image of the frame's size could not be had: a window
// larger than the memory, or than the sizes a frame can be given.
const char kFrameTooLargeText[] = "This window is too large for the picture.";

// Appends `text` to the `*length` bytes in `out`, as much as fits before the terminator.
void Append(char* out, int size, int* length, const char* text) {
    int room = size - 1 - *length;
    int count = (int)strlen(text);
    count = count < room ? count : room;
    if (count > 0) {
        memcpy(out + *length, text, (size_t)count);
        *length += count;
    }
    out[*length] = '\0';
}

int WordEnd(const char* text, int at) {
    while (text[at] && text[at] != ' ') {
        at++;
    }
    return at;
}

int SkipSpaces(const char* text, int at) {
    while (text[at] == ' ') {
        at++;
    }
    return at;
}

// Past the UTF-8 character at `at`, not past `end`: its first byte and the continuation
// bytes (10xxxxxx) after it, so that a line never ends inside a character.
int CharacterEnd(const char* text, int at, int end) {
    at++;
    while (at < end && (text[at] & 0xc0) == 0x80) {
        at++;
    }
    return at;
}

// The end of as many characters of the word at .. end as fit `width`, at least one.
int FittingPart(const char* text, int at, int end, int width, SaverTextWidth measure, void* context) {
    int fit = CharacterEnd(text, at, end);
    while (fit < end) {
        int next = CharacterEnd(text, fit, end);
        if (measure(context, text + at, next - at) > width) {
            break;
        }
        fit = next;
    }
    return fit;
}

}  // namespace

int SaverMessageText(const SaverModel* model, const SaverMessageFacts& facts, char* out, int size) {
    if (size <= 0) {
        return 0;
    }
    int length = 0;
    out[0] = '\0';
    bool laidOut = model->frameRect.right > model->frameRect.left && model->frameRect.bottom > model->frameRect.top;
    if (!SaverModelShowsFrame(model)) {
        Append(out, size, &length, kColorDepthText);
    } else if (facts.problem && facts.problem[0]) {
        Append(out, size, &length, "The folder ");
        Append(out, size, &length, facts.place ? facts.place : "");
        Append(out, size, &length, " cannot be read: ");
        Append(out, size, &length, facts.problem);
        Append(out, size, &length, ".");
    } else if (laidOut && (!model->frame.bits || !facts.imageMade)) {
        Append(out, size, &length, kFrameTooLargeText);
    } else {
        return 0;
    }
    return 1;
}

int SaverWrapText(const char* text, int width, SaverTextWidth measure, void* context, SaverTextLine* lines,
                  int most) {
    int count = 0;
    int at = SkipSpaces(text, 0);
    while (text[at] && count < most) {
        int end = WordEnd(text, at);
        if (measure(context, text + at, end - at) > width) {
            end = FittingPart(text, at, end, width, measure, context);
        }
        while (text[end] == ' ') {
            int next = SkipSpaces(text, end);
            if (!text[next]) {
                break;
            }
            int nextEnd = WordEnd(text, next);
            if (measure(context, text + at, nextEnd - at) > width) {
                break;
            }
            end = nextEnd;
        }
        lines[count++] = {at, end - at};
        at = SkipSpaces(text, end);
    }
    return count;
}
