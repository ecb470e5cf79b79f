#include "x11/X11Picture.h"

#include "core/FrameLayout.h"
#include "core/SaverModel.h"
#include "x11/X11Saver.h"

#include <string>
#include <vector>

namespace {

// The pixel of black in every format the frame is shown in (TrueColor and DirectColor).
const unsigned long kBlack = 0;

// The common part of two rectangles given as left, top, right, bottom; false when empty.
bool Clip(const RECT& a, const RECT& b, RECT* out) {
    out->left = a.left > b.left ? a.left : b.left;
    out->top = a.top > b.top ? a.top : b.top;
    out->right = a.right < b.right ? a.right : b.right;
    out->bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    return out->left < out->right && out->top < out->bottom;
}

void PaintBand(const RECT& band, const RECT& area) {
    X11SaverRecord& x = X11Saver;
    RECT part;
    if (!Clip(band, area, &part)) {
        return;
    }
    unsigned width = (unsigned)(part.right - part.left);
    unsigned height = (unsigned)(part.bottom - part.top);
    // While the framework's helper still draws on the desktop pixmap it shows black.
    if (x.desktop != None && !x.desktopGrab) {
        XCopyArea(x.display, x.desktop, x.window, x.gc, part.left, part.top, width, height,
                  part.left, part.top);
    } else {
        XSetForeground(x.display, x.gc, kBlack);
        XFillRectangle(x.display, x.window, x.gc, part.left, part.top, width, height);
    }
}

// Frame rows top .. top+count-1 (from the frame's top) from the frame bits to the window.
// The rows still white from the set-up are filled white instead: the same pixels, without
// a frame of bytes to convert and send (which makes the first paint, the whole frame,
// cheap).
void PutFrameRows(int top, int count) {
    X11SaverRecord& x = X11Saver;
    const FrameStore& frame = x.model.frame;
    const RECT& rect = x.model.frameRect;
    if (!frame.bits || count <= 0) {
        return;
    }
    int white = frame.whiteRows - top;
    if (white > 0) {
        white = white < count ? white : count;
        XSetForeground(x.display, x.gc, WhitePixelOfScreen(DefaultScreenOfDisplay(x.display)));
        XFillRectangle(x.display, x.window, x.gc, rect.left, rect.top + top, (unsigned)frame.width,
                       (unsigned)white);
        top += white;
        count -= white;
    }
    if (count <= 0 || !x.frameImage.image) {
        return;
    }
    FrameImageWait(&x.frameImage, x.display);
    ConvertFrameRows(x.format, frame, top, count, x.frameImage.image->data, x.frameImage.image->bytes_per_line);
    FrameImagePut(&x.frameImage, x.display, x.window, x.gc, top, rect.left, rect.top, count);
}

// The message the way the Windows saver draws it: the window white, the text black in the
// default font, broken between words to fit the width, each line centred, from the top.
void PaintMessage() {
    X11SaverRecord& x = X11Saver;
    Screen* screen = DefaultScreenOfDisplay(x.display);
    XSetForeground(x.display, x.gc, WhitePixelOfScreen(screen));
    XFillRectangle(x.display, x.window, x.gc, 0, 0, (unsigned)x.width, (unsigned)x.height);
    XSetForeground(x.display, x.gc, BlackPixelOfScreen(screen));
    if (!x.font) {
        return;
    }
    XSetFont(x.display, x.gc, x.font->fid);
    std::vector<std::string> words;
    std::string word;
    for (const char* c = kColorDepthText;; c++) {
        if (*c == ' ' || !*c) {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
            if (!*c) {
                break;
            }
        } else {
            word += *c;
        }
    }
    int lineHeight = x.font->ascent + x.font->descent;
    int y = x.font->ascent;
    size_t next = 0;
    while (next < words.size()) {
        // At least one word a line, however narrow the window.
        std::string line = words[next++];
        while (next < words.size()) {
            std::string longer = line + " " + words[next];
            if (XTextWidth(x.font, longer.c_str(), (int)longer.size()) > x.width) {
                break;
            }
            line = longer;
            next++;
        }
        int width = XTextWidth(x.font, line.c_str(), (int)line.size());
        XDrawString(x.display, x.window, x.gc, (x.width - width) / 2, y, line.c_str(), (int)line.size());
        y += lineHeight;
    }
}

}  // namespace

bool PictureShowsFrame(void) {
    return SaverModelShowsFrame(&X11Saver.model);
}

void SetupPicture(void) {
    X11SaverRecord& x = X11Saver;
    SaverModel& m = x.model;
    FrameImageDestroy(&x.frameImage, x.display);
    FrameStoreFree(&m.frame);
    if (PictureShowsFrame()) {
        // The framework's windows and ours cover one monitor or are a preview: the frame
        // is centred in the whole window.
        RECT window = {0, 0, x.width, x.height};
        SaverModelLayOut(&m, window);
        if (m.frame.bits) {
            FrameImageCreate(&x.frameImage, x.display, x.visual, x.depth, m.frame.width, m.frame.height, true);
        }
        SaverModelStep(&m);
    }
    PaintPicture(0, 0, x.width, x.height);
}

void PaintPicture(int left, int top, int width, int height) {
    X11SaverRecord& x = X11Saver;
    const RECT& frame = x.model.frameRect;
    if (!PictureShowsFrame()) {
        PaintMessage();
        return;
    }
    RECT area = {left, top, left + width, top + height};
    RECT window = {0, 0, x.width, x.height};
    BandRects bands = LayoutBandRects(window, frame);
    PaintBand(bands.left, area);
    PaintBand(bands.right, area);
    PaintBand(bands.top, area);
    PaintBand(bands.bottom, area);
    RECT part;
    if (Clip(frame, area, &part)) {
        PutFrameRows(part.top - frame.top, part.bottom - part.top);
    }
}

void StepPicture(void) {
    X11SaverRecord& x = X11Saver;
    SaverModel& m = x.model;
    // A step whose strip the reader has not got ready yet leaves the screen as it is; the
    // loop tries it again soon.
    int rows = SaverModelStep(&m);
    if (rows <= 0) {
        return;
    }
    const RECT& frame = m.frameRect;
    int keep = m.frame.height - rows;
    if (keep > 0) {
        XCopyArea(x.display, x.window, x.window, x.gc, frame.left, frame.top + rows, (unsigned)m.frame.width,
                  (unsigned)keep, frame.left, frame.top);
    }
    PutFrameRows(keep, rows);
}

int CapturePicture(void) {
    return SaverModelCapture(&X11Saver.model, X11Saver.capturePath.c_str());
}

void FreePicture(void) {
    X11SaverRecord& x = X11Saver;
    FrameImageDestroy(&x.frameImage, x.display);
    SaverModelFree(&x.model);
}
