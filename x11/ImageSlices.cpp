#include "x11/ImageSlices.h"

#include "x11/X11Errors.h"

#include <X11/Xutil.h>

#include <poll.h>
#include <stdlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace {

// How long a shared put may stay unanswered before the wait gives up on its completion
// (a window destroyed meanwhile fails the put, and no completion ever comes).
const int kCompletionWaitMs = 1000;

bool AttachShared(FrameImage* frame, Display* display, Visual* visual, int depth, int width,
                  int height) {
    if (!XShmQueryExtension(display)) {
        return false;
    }
    frame->segment = XShmSegmentInfo{};
    XImage* image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &frame->segment,
                                    width, height);
    if (!image) {
        return false;
    }
    size_t bytes = (size_t)image->bytes_per_line * height;
    frame->segment.shmid = shmget(IPC_PRIVATE, bytes ? bytes : 1, IPC_CREAT | 0600);
    if (frame->segment.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    frame->segment.shmaddr = image->data = (char*)shmat(frame->segment.shmid, nullptr, 0);
    frame->segment.readOnly = False;
    unsigned long errors = X11ErrorCount();
    bool attached = frame->segment.shmaddr != (char*)-1 && XShmAttach(display, &frame->segment);
    XSync(display, False);
    // Marked for removal at once: the segment goes when the server and this process have
    // both let go of it, however this process ends.
    shmctl(frame->segment.shmid, IPC_RMID, nullptr);
    if (!attached || X11ErrorCount() != errors) {
        // A remote server cannot reach our memory and refuses the attach.
        if (frame->segment.shmaddr != (char*)-1) {
            shmdt(frame->segment.shmaddr);
        }
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    frame->image = image;
    frame->shared = true;
    frame->completionType = XShmGetEventBase(display) + ShmCompletion;
    return true;
}

}  // namespace

int FrameImageCreate(FrameImage* frame, Display* display, Visual* visual, int depth, int width,
                     int height, bool allowShared) {
    *frame = FrameImage{};
    if (allowShared && AttachShared(frame, display, visual, depth, width, height)) {
        return 1;
    }
    XImage* image = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, width, height, 32, 0);
    if (!image) {
        return 0;
    }
    image->data = (char*)calloc((size_t)image->bytes_per_line * height + 1, 1);
    if (!image->data) {
        XDestroyImage(image);
        return 0;
    }
    frame->image = image;
    return 1;
}

void FrameImageDestroy(FrameImage* frame, Display* display) {
    if (!frame->image) {
        return;
    }
    if (frame->shared) {
        FrameImageWait(frame, display);
        XShmDetach(display, &frame->segment);
        XSync(display, False);
        shmdt(frame->segment.shmaddr);
        frame->image->data = nullptr;
    }
    XDestroyImage(frame->image);  // frees a plain image's pixels too
    *frame = FrameImage{};
}

bool FrameImageCompleted(FrameImage* frame, const XEvent& event) {
    if (frame->shared && event.type == frame->completionType) {
        frame->busy = false;
        return true;
    }
    return false;
}

void FrameImageWait(FrameImage* frame, Display* display) {
    unsigned long errors = X11ErrorCount();
    while (frame->busy) {
        XEvent event;
        // Only the completion is taken; every other event stays queued for the loop.
        if (XCheckTypedEvent(display, frame->completionType, &event)) {
            frame->busy = false;
            break;
        }
        if (X11ErrorCount() != errors) {
            frame->busy = false;
            break;
        }
        XFlush(display);
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        if (poll(&connection, 1, kCompletionWaitMs) <= 0) {
            // After a round trip the server has carried out the put either way.
            XSync(display, False);
            frame->busy = false;
            break;
        }
        XEventsQueued(display, QueuedAfterReading);
    }
}

void FrameImagePut(FrameImage* frame, Display* display, Drawable drawable, GC gc, int y, int x0,
                   int y0, int height) {
    if (!frame->image || height <= 0) {
        return;
    }
    if (frame->shared) {
        XShmPutImage(display, drawable, gc, frame->image, 0, y, x0, y0 + y, frame->image->width,
                     height, True);
        frame->busy = true;
    } else {
        XPutImage(display, drawable, gc, frame->image, 0, y, x0, y0 + y, frame->image->width, height);
    }
}
