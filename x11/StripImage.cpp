#include "x11/StripImage.h"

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

bool AttachShared(StripImage* strip, Display* display, Visual* visual, int depth, int width,
                  int height) {
    if (!XShmQueryExtension(display)) {
        return false;
    }
    strip->segment = XShmSegmentInfo{};
    XImage* image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &strip->segment,
                                    width, height);
    if (!image) {
        return false;
    }
    size_t bytes = (size_t)image->bytes_per_line * height;
    strip->segment.shmid = shmget(IPC_PRIVATE, bytes ? bytes : 1, IPC_CREAT | 0600);
    if (strip->segment.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    strip->segment.shmaddr = image->data = (char*)shmat(strip->segment.shmid, nullptr, 0);
    strip->segment.readOnly = False;
    unsigned long errors = X11ErrorCount();
    bool attached = strip->segment.shmaddr != (char*)-1 && XShmAttach(display, &strip->segment);
    XSync(display, False);
    // Marked for removal at once: the segment goes when the server and this process have
    // both let go of it, however this process ends.
    shmctl(strip->segment.shmid, IPC_RMID, nullptr);
    if (!attached || X11ErrorCount() != errors) {
        // A remote server cannot reach our memory and refuses the attach.
        if (strip->segment.shmaddr != (char*)-1) {
            shmdt(strip->segment.shmaddr);
        }
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    strip->image = image;
    strip->shared = true;
    strip->completionType = XShmGetEventBase(display) + ShmCompletion;
    return true;
}

}  // namespace

int StripImageCreate(StripImage* strip, Display* display, Visual* visual, int depth, int width,
                     int height, bool allowShared) {
    *strip = StripImage{};
    if (allowShared && AttachShared(strip, display, visual, depth, width, height)) {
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
    strip->image = image;
    return 1;
}

void StripImageDestroy(StripImage* strip, Display* display) {
    if (!strip->image) {
        return;
    }
    if (strip->shared) {
        StripImageWait(strip, display);
        XShmDetach(display, &strip->segment);
        XSync(display, False);
        shmdt(strip->segment.shmaddr);
        strip->image->data = nullptr;
    }
    XDestroyImage(strip->image);  // frees a plain image's pixels too
    *strip = StripImage{};
}

bool StripImageCompleted(StripImage* strip, const XEvent& event) {
    if (strip->shared && event.type == strip->completionType) {
        strip->busy = false;
        return true;
    }
    return false;
}

void StripImageWait(StripImage* strip, Display* display) {
    unsigned long errors = X11ErrorCount();
    while (strip->busy) {
        XEvent event;
        // Only the completion is taken; every other event stays queued for the loop.
        if (XCheckTypedEvent(display, strip->completionType, &event)) {
            strip->busy = false;
            break;
        }
        if (X11ErrorCount() != errors) {
            strip->busy = false;
            break;
        }
        XFlush(display);
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        if (poll(&connection, 1, kCompletionWaitMs) <= 0) {
            // After a round trip the server has carried out the put either way.
            XSync(display, False);
            strip->busy = false;
            break;
        }
        XEventsQueued(display, QueuedAfterReading);
    }
}

void StripImagePut(StripImage* strip, Display* display, Drawable drawable, GC gc, int y, int x0,
                   int y0, int height) {
    if (!strip->image || height <= 0) {
        return;
    }
    if (strip->shared) {
        XShmPutImage(display, drawable, gc, strip->image, 0, y, x0, y0 + y, strip->image->width,
                     height, True);
        strip->busy = true;
    } else {
        XPutImage(display, drawable, gc, strip->image, 0, y, x0, y0 + y, strip->image->width, height);
    }
}
