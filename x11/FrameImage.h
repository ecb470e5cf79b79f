// The image that the frame's pixels reach the server through: a band of the frame's width
// and as many rows as fit in kFrameImageBytes (the whole frame when it is smaller), in
// shared memory when the server offers it (MIT-SHM on a local display), else in our own
// memory, sent with the request. A tick converts the new strip's rows into it a band at a
// time and puts each band; the frame bits are the only whole copy of the frame we keep.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

struct FrameImage {
    XImage* image;  // null when none is made
    XShmSegmentInfo segment;
    bool shared;
    // A shared put is read by the server after the request returns, until it sends the
    // completion event; the pixels must not be written before.
    bool busy;
    int completionType;  // the completion event's type, when shared
};

// At most this many bytes of pixels in the band (at least one row): about a megabyte keeps
// a full-frame step of a 4K frame to a few dozen puts.
const int kFrameImageBytes = 1 << 20;

// Makes the band for frames of width x height for the visual; shared memory is tried first (unless
// `allowShared` is false) and given up quietly for the plain image when the server cannot
// attach the segment. 1, or 0 when no image could be made.
int FrameImageCreate(FrameImage* frame, Display* display, Visual* visual, int depth, int width,
                     int height, bool allowShared);
void FrameImageDestroy(FrameImage* frame, Display* display);
// Waits until the server has read the last shared put (or has failed it).
void FrameImageWait(FrameImage* frame, Display* display);
// The band's rows: how many frame rows one put can carry.
int FrameImageRows(const FrameImage& frame);
// Puts the band's first `count` rows at (x, y) of `drawable`.
void FrameImagePut(FrameImage* frame, Display* display, Drawable drawable, GC gc, int x, int y, int count);
// True when `event` is this image's completion (which it then takes note of).
bool FrameImageCompleted(FrameImage* frame, const XEvent& event);
