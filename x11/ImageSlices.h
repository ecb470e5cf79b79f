// The image that the frame's pixels reach the server through: one image of the frame's
// size, in shared memory when the server offers it (MIT-SHM on a local display), else in
// our own memory, sent with the request. A tick converts only the new strip's rows into
// it and puts those rows.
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

// Makes an image of width x height for the visual; shared memory is tried first (unless
// `allowShared` is false) and given up quietly for the plain image when the server cannot
// attach the segment. 1, or 0 when no image could be made.
int FrameImageCreate(FrameImage* frame, Display* display, Visual* visual, int depth, int width,
                     int height, bool allowShared);
void FrameImageDestroy(FrameImage* frame, Display* display);
// Waits until the server has read the last shared put (or has failed it).
void FrameImageWait(FrameImage* frame, Display* display);
// Puts rows y .. y+height-1 of the image at (x0, y0 + y) of `drawable`.
void FrameImagePut(FrameImage* frame, Display* display, Drawable drawable, GC gc, int y, int x0,
                   int y0, int height);
// True when `event` is this image's completion (which it then takes note of).
bool FrameImageCompleted(FrameImage* frame, const XEvent& event);
