// The images that the frame's pixels reach the server through: two slices of up to
// ImageSliceBytes each, as wide as the frame, in shared memory when the server offers it
// (MIT-SHM on a local display), else in our own memory, sent with the request. Rows are
// converted into one slice and put from it while the server still reads the other, so
// that a whole frame goes through a few megabytes instead of an image of its own size
// (27 MB at 4K):
//
//   frame rows  0 ..... s-1 | s ..... 2s-1 | 2s ..... 3s-1 | ...
//   slice        A            B              A (once the server has read A)
//
// A strip of up to kSmallPutBytes (a row a tick) goes through a small plain image of its
// own even when the slices are shared: sent with the request it costs the server less
// than a shared put, whose completion event wakes the program once more every tick.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

// A slice holds an eighth of the frame's pixels, but at least 512 KiB and at most 2 MiB:
// at 1024x768 the two slices take a megabyte, and a 4K frame goes through in 13 puts,
// which keeps the round trips for their completions off the tick.
const int kImageSliceLeast = 512 << 10;
const int kImageSliceMost = 2 << 20;
// The bytes of each slice for frames of width x height (4 bytes a pixel at most).
inline int ImageSliceBytes(int width, int height) {
    long long eighth = (long long)width * height * 4 / 8;
    return eighth < kImageSliceLeast ? kImageSliceLeast : eighth > kImageSliceMost ? kImageSliceMost : (int)eighth;
}
const int kImageSlices = 2;
const int kSmallPutBytes = 64 << 10;

struct ImageSlice {
    XImage* image;  // null when none is made
    XShmSegmentInfo segment;
    // A shared put is read by the server after the request returns, until it sends the
    // completion event; the pixels must not be written before.
    bool busy;
};

struct ImageSlices {
    ImageSlice slices[kImageSlices];
    int rows;  // rows of each slice; 0 when none is made
    int next;  // the slice that the next rows go into
    bool shared;
    int completionType;  // the completion event's type, when shared
    // Beside shared slices: the plain image of small strips (null when none could be
    // made), its rows, and whether ImageSlicesNext gave it.
    XImage* small;
    int smallRows;
    bool smallNext;
};

// Makes the slices for rows `width` pixels wide of the visual, at most `height` rows each;
// shared memory is tried first (unless `allowShared` is false) and given up quietly for
// plain images when the server cannot attach a segment. 1, or 0 when none could be made.
int ImageSlicesCreate(ImageSlices* slices, Display* display, Visual* visual, int depth, int width, int height,
                      bool allowShared);
void ImageSlicesDestroy(ImageSlices* slices, Display* display);
// The image that the next `rows` rows (at most slices->rows) go into: the small one for a
// small strip, else the next slice once the server has read its last shared put (or has
// failed it). Its first `rows` rows are then filled and put with ImageSlicesPut.
XImage* ImageSlicesNext(ImageSlices* slices, Display* display, int rows);
// Puts the first `height` rows of the image ImageSlicesNext gave at (x, y) of `drawable`;
// after a slice, the next rows go into the other one.
void ImageSlicesPut(ImageSlices* slices, Display* display, Drawable drawable, GC gc, int x, int y, int height);
// True when `event` is the completion of one of the slices' puts (which it then takes
// note of).
bool ImageSlicesCompleted(ImageSlices* slices, const XEvent& event);
