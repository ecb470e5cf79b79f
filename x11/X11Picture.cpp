#include "x11/X11Picture.h"

#include "x11/X11Monitors.h"

#include "core/FrameLayout.h"
#include "core/SaverMessage.h"
#include "core/SaverModel.h"
#include "linux/FpsMeter.h"
#include "linux/MessagePicture.h"
#include "linux/PixelFormat.h"
#include "x11/X11Saver.h"

#include <X11/Xutil.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// The font of the meter (and of the messages where the desktop has none), loaded the first time one is drawn: a font's
// metrics are a round trip of some kilobytes that a start showing only the frame does
// without. Null when the server has none.
XFontStruct* PictureFont() {
    X11SaverRecord& x = X11Saver;
    if (!x.font) {
        x.font = XLoadQueryFont(x.display, "fixed");
        if (!x.font) {
            x.font = XQueryFont(x.display, XGContextFromGC(x.gc));
        }
    }
    return x.font;
}

// The pixel of black in every format the frame is shown in (TrueColor and DirectColor).
const unsigned long kBlack = 0;

// False while the bands are plain black: no desktop picture, or the framework's helper
// still draws on it.
bool BandsShowDesktop() {
    X11SaverRecord& x = X11Saver;
    return x.desktop != None && !x.desktopGrab;
}

void PaintBand(const RECT& band, const RECT& area) {
    X11SaverRecord& x = X11Saver;
    RECT part;
    if (!ClipRect(band, area, &part)) {
        return;
    }
    unsigned width = (unsigned)(part.right - part.left);
    unsigned height = (unsigned)(part.bottom - part.top);
    if (BandsShowDesktop()) {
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
    // A slice at a time: the server reads one while the next rows go into the other.
    while (count > 0) {
        int rows = count < x.imageSlices.rows ? count : x.imageSlices.rows;
        XImage* image = ImageSlicesNext(&x.imageSlices, x.display, rows);
        if (!image) {
            return;
        }
        ConvertFrameRows(x.format, frame, top, rows, image->data, image->bytes_per_line);
        ImageSlicesPut(&x.imageSlices, x.display, x.window, x.gc, rect.left, rect.top + top, rows);
        top += rows;
        count -= rows;
    }
}

// What the window shows instead of the picture, or "" when it shows the picture. The
// frame's image is the slices.
std::string PictureMessage() {
    X11SaverRecord& x = X11Saver;
    return SaverMessageString(&x.model, {x.folder->folder.c_str(), x.folderProblem.c_str(), x.imageSlices.rows > 0});
}

int FontWidth(void* font, const char* run, int length) {
    return XTextWidth((XFontStruct*)font, run, length);
}

// Without a font of the desktop's: the server's fixed font, small but light on the dark,
// broken between words, each line centred, from the top.
void PaintCoreFontMessage(const std::string& text) {
    X11SaverRecord& x = X11Saver;
    XFontStruct* font = PictureFont();
    if (!font) {
        return;
    }
    XSetForeground(x.display, x.gc, WhitePixelOfScreen(DefaultScreenOfDisplay(x.display)));
    XSetFont(x.display, x.gc, font->fid);
    int lineHeight = font->ascent + font->descent;
    std::vector<SaverTextLine> lines((size_t)(x.height / (lineHeight > 0 ? lineHeight : 1) + 1));
    int count = SaverWrapText(text.c_str(), x.width, FontWidth, font, lines.data(), (int)lines.size());
    int y = font->ascent;
    for (int i = 0; i < count; i++) {
        const char* line = text.c_str() + lines[i].start;
        int width = XTextWidth(font, line, lines[i].length);
        XDrawString(x.display, x.window, x.gc, (x.width - width) / 2, y, line, lines[i].length);
        y += lineHeight;
    }
}

// The words' pixels as an image of the visual: through the frame's pixel conversion where
// the visual has colour masks; where it has a colour map (8 bits) as a bitmap, each pixel
// the screen's white where the words are more than half lit, else its black.
XImage* MessageImage(const uint32_t* pixels, int width, int rows) {
    X11SaverRecord& x = X11Saver;
    bool masks = x.model.colorDepth > kSaverMessageDepth;
    XImage* image = masks ? XCreateImage(x.display, x.visual, (unsigned)x.depth, ZPixmap, 0, nullptr,
                                         (unsigned)width, (unsigned)rows, 32, 0)
                          : XCreateImage(x.display, x.visual, 1, XYBitmap, 0, nullptr, (unsigned)width,
                                         (unsigned)rows, 8, 0);
    if (!image) {
        return nullptr;
    }
    image->data = (char*)calloc((size_t)image->bytes_per_line, (size_t)rows);
    if (!image->data) {
        XDestroyImage(image);
        return nullptr;
    }
    if (masks) {
        ConvertXrgbRows(x.format, pixels, width * 4, width, rows, image->data, image->bytes_per_line);
        return image;
    }
    for (int y = 0; y < rows; y++) {
        for (int column = 0; column < width; column++) {
            if (((pixels[(size_t)y * width + column] >> 8) & 0xff) >= 0x80) {
                XPutPixel(image, column, y, 1);
            }
        }
    }
    return image;
}

// The message (MessagePicture.h): the window filled dark, and only the part the words
// cover sent as an image, so that a window larger than the screen needs none of its size.
void PaintMessage(const std::string& text) {
    X11SaverRecord& x = X11Saver;
    Screen* screen = DefaultScreenOfDisplay(x.display);
    XSetForeground(x.display, x.gc, BlackPixelOfScreen(screen));
    XFillRectangle(x.display, x.window, x.gc, 0, 0, (unsigned)x.width, (unsigned)x.height);
    MessageLayout layout;
    if (!LayOutMessage(&x.textFont, text, x.width, x.height, &layout)) {
        PaintCoreFontMessage(text);
        return;
    }
    int left;
    int top;
    int right;
    int bottom;
    MessageArea(layout, x.width, x.height, &left, &top, &right, &bottom);
    int width = right - left;
    int rows = bottom - top;
    if (width <= 0 || rows <= 0) {
        return;
    }
    uint32_t* pixels = (uint32_t*)calloc((size_t)width * (size_t)rows, sizeof *pixels);  // the ground: 0
    if (!pixels) {
        PaintCoreFontMessage(text);
        return;
    }
    DrawMessageBand(&x.textFont, text, layout, pixels, width * 4, left, top, width, rows);
    XImage* image = MessageImage(pixels, width, rows);
    free(pixels);
    if (!image) {
        PaintCoreFontMessage(text);
        return;
    }
    XSetForeground(x.display, x.gc, WhitePixelOfScreen(screen));
    XSetBackground(x.display, x.gc, BlackPixelOfScreen(screen));
    XPutImage(x.display, x.window, x.gc, image, 0, 0, left, top, (unsigned)width, (unsigned)rows);
    XDestroyImage(image);
}

// The meter's two lines, each padded to one width so that a shorter line covers a longer
// one, white on black in the fixed font, a little way in from the lower left corner.
const int kFpsColumns = 12;

RECT FpsBox() {
    X11SaverRecord& x = X11Saver;
    if (!x.showFps || !PictureFont()) {
        return RECT{0, 0, 0, 0};
    }
    int lineHeight = x.font->ascent + x.font->descent;
    int width = kFpsColumns * (x.font->max_bounds.width > 0 ? x.font->max_bounds.width : 6);
    int bottom = x.height - FpsMarginPixels;
    return RECT{FpsMarginPixels, bottom - 2 * lineHeight, FpsMarginPixels + width, bottom};
}

void DrawFps() {
    X11SaverRecord& x = X11Saver;
    // A message is the window's whole say: no meter of steps that are not taken over it.
    if (!x.showFps || !PictureMessage().empty()) {
        return;
    }
    RECT box = FpsBox();
    if (box.right <= box.left) {
        return;
    }
    Screen* screen = DefaultScreenOfDisplay(x.display);
    XSetFont(x.display, x.gc, x.font->fid);
    XSetForeground(x.display, x.gc, WhitePixelOfScreen(screen));
    XSetBackground(x.display, x.gc, BlackPixelOfScreen(screen));
    int lineHeight = x.font->ascent + x.font->descent;
    const char* lines[] = {x.fps.fps, x.fps.load};
    for (int i = 0; i < 2; i++) {
        char padded[kFpsColumns + 1];
        snprintf(padded, sizeof padded, "%-*s", kFpsColumns, lines[i]);
        XDrawImageString(x.display, x.window, x.gc, box.left, box.top + i * lineHeight + x.font->ascent, padded,
                         (int)strlen(padded));
    }
}

// The bands around the frame inside the rectangle.
void PaintBands(const RECT& area) {
    X11SaverRecord& x = X11Saver;
    RECT window = {0, 0, x.width, x.height};
    BandRects bands = LayoutBandRects(window, x.model.frameRect);
    PaintBand(bands.left, area);
    PaintBand(bands.right, area);
    PaintBand(bands.top, area);
    PaintBand(bands.bottom, area);
}

// The bands and the white frame of the set-up, the whole window. The server fills rows
// as wide as the window about twice as fast a pixel as narrower ones: at 4K one fill of
// the window takes 0.8 ms, the frame (80 % of it) beside the bands 1.3 + 0.5 ms. So where
// the bands are plain black the frame's rows go in one fill as wide as the window, tiled
// with one row of band, frame and band; the bands above and below it are as wide as the
// window anyway. Bands of the desktop picture are copied beside the frame, as in any
// paint.
void PaintWhiteFrame() {
    X11SaverRecord& x = X11Saver;
    const RECT& frame = x.model.frameRect;
    RECT window = {0, 0, x.width, x.height};
    unsigned long white = WhitePixelOfScreen(DefaultScreenOfDisplay(x.display));
    unsigned frameWidth = (unsigned)(frame.right - frame.left);
    unsigned frameHeight = (unsigned)(frame.bottom - frame.top);
    if (BandsShowDesktop()) {
        PaintBands(window);
        XSetForeground(x.display, x.gc, white);
        XFillRectangle(x.display, x.window, x.gc, frame.left, frame.top, frameWidth, frameHeight);
        return;
    }
    BandRects bands = LayoutBandRects(window, frame);
    PaintBand(bands.top, window);
    PaintBand(bands.bottom, window);
    Pixmap row = XCreatePixmap(x.display, x.window, (unsigned)x.width, 1, (unsigned)x.depth);
    XSetForeground(x.display, x.gc, kBlack);
    XFillRectangle(x.display, row, x.gc, 0, 0, (unsigned)x.width, 1);
    XSetForeground(x.display, x.gc, white);
    XFillRectangle(x.display, row, x.gc, frame.left, 0, frameWidth, 1);
    XSetTile(x.display, x.gc, row);  // its origin: the window's (0, 0), the GC's default
    XSetFillStyle(x.display, x.gc, FillTiled);
    XFillRectangle(x.display, x.window, x.gc, 0, frame.top, (unsigned)x.width, frameHeight);
    XSetFillStyle(x.display, x.gc, FillSolid);
    XFreePixmap(x.display, row);  // the GC keeps it until its next tile
}

// The bands and the frame inside the rectangle.
void PaintBandsAndFrame(int left, int top, int width, int height) {
    X11SaverRecord& x = X11Saver;
    const RECT& frame = x.model.frameRect;
    RECT area = {left, top, left + width, top + height};
    PaintBands(area);
    RECT part;
    if (ClipRect(frame, area, &part)) {
        PutFrameRows(part.top - frame.top, part.bottom - part.top);
    }
}

// The window's picture inside the rectangle, without the meter.
void PaintArea(int left, int top, int width, int height) {
    std::string message = PictureMessage();
    if (!message.empty()) {
        PaintMessage(message);
        return;
    }
    PaintBandsAndFrame(left, top, width, height);
}

}  // namespace

bool PictureShowsFrame(void) {
    return SaverModelShowsFrame(&X11Saver.model);
}

bool PictureShowsMessage(void) {
    return !PictureMessage().empty();
}

void SetupPicture(void) {
    X11SaverRecord& x = X11Saver;
    SaverModel& m = x.model;
    ImageSlicesDestroy(&x.imageSlices, x.display);
    FrameStoreFree(&m.frame);
    if (PictureShowsFrame()) {
        int rows =
            LinuxSaverHostLayOut(&x, X11LayoutArea(x.display, x.window, x.width, x.height, x.mode == SaverWindowId));
        // The bands and the white frame need no image: they go to the screen before the
        // slices are made (shared memory, a round trip each), unless a message is to show
        // instead; the first step's rows follow once the slices are there.
        bool early = m.frame.bits && x.folderProblem.empty();
        if (early) {
            PaintWhiteFrame();
            XFlush(x.display);
        }
        bool made = m.frame.bits && ImageSlicesCreate(&x.imageSlices, x.display, x.visual, x.depth,
                                                      m.frame.width, m.frame.height, true);
        if (early && made) {
            // The white rows are on the screen already.
            if (rows > 0) {
                PutFrameRows(m.frame.whiteRows, m.frame.height - m.frame.whiteRows);
            }
            DrawFps();
            return;
        }
    }
    PaintPicture(0, 0, x.width, x.height);
}

void PaintPicture(int left, int top, int width, int height) {
    PaintArea(left, top, width, height);
    DrawFps();
}

void StepPicture(void) {
    X11SaverRecord& x = X11Saver;
    SaverModel& m = x.model;
    // A step whose strip the reader has not got ready yet leaves the screen as it is; the
    // loop tries it again soon.
    // The meter lies over the picture: what it covers is put back first, so that the copy
    // below moves the picture's pixels and not the meter's.
    RECT box = FpsBox();
    if (box.right > box.left) {
        PaintArea(box.left, box.top, box.right - box.left, box.bottom - box.top);
    }
    int rows = LinuxSaverHostTakeSteps(&x, m.frame.height);
    if (rows <= 0) {
        DrawFps();
        return;
    }
    const RECT& frame = m.frameRect;
    int keep = m.frame.height - rows;
    if (keep > 0) {
        XCopyArea(x.display, x.window, x.window, x.gc, frame.left, frame.top + rows, (unsigned)m.frame.width,
                  (unsigned)keep, frame.left, frame.top);
    }
    PutFrameRows(keep > 0 ? keep : 0, keep > 0 ? rows : m.frame.height);
    DrawFps();
}

void FreePicture(void) {
    X11SaverRecord& x = X11Saver;
    ImageSlicesDestroy(&x.imageSlices, x.display);
    SaverModelFree(&x.model);
    TextFontClose(&x.textFont);
}
