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

bool AttachShared(ImageSlice* slice, Display* display, Visual* visual, int depth, int width, int height) {
    slice->segment = XShmSegmentInfo{};
    XImage* image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &slice->segment, width, height);
    if (!image) {
        return false;
    }
    size_t bytes = (size_t)image->bytes_per_line * height;
    slice->segment.shmid = shmget(IPC_PRIVATE, bytes ? bytes : 1, IPC_CREAT | 0600);
    if (slice->segment.shmid < 0) {
        XDestroyImage(image);
        return false;
    }
    slice->segment.shmaddr = image->data = (char*)shmat(slice->segment.shmid, nullptr, 0);
    slice->segment.readOnly = False;
    unsigned long errors = X11ErrorCount();
    bool attached = slice->segment.shmaddr != (char*)-1 && XShmAttach(display, &slice->segment);
    XSync(display, False);
    // Marked for removal at once: the segment goes when the server and this process have
    // both let go of it, however this process ends.
    shmctl(slice->segment.shmid, IPC_RMID, nullptr);
    if (!attached || X11ErrorCount() != errors) {
        // A remote server cannot reach our memory and refuses the attach.
        if (slice->segment.shmaddr != (char*)-1) {
            shmdt(slice->segment.shmaddr);
        }
        image->data = nullptr;
        XDestroyImage(image);
        return false;
    }
    slice->image = image;
    return true;
}

bool MakePlain(ImageSlice* slice, Display* display, Visual* visual, int depth, int width, int height) {
    XImage* image = XCreateImage(display, visual, depth, ZPixmap, 0, nullptr, width, height, 32, 0);
    if (!image) {
        return false;
    }
    image->data = (char*)calloc((size_t)image->bytes_per_line * height + 1, 1);
    if (!image->data) {
        XDestroyImage(image);
        return false;
    }
    slice->image = image;
    return true;
}

void FreeSlice(ImageSlice* slice, Display* display, bool shared) {
    if (!slice->image) {
        return;
    }
    if (shared) {
        XShmDetach(display, &slice->segment);
        XSync(display, False);
        shmdt(slice->segment.shmaddr);
        slice->image->data = nullptr;
    }
    XDestroyImage(slice->image);  // frees a plain image's pixels too
    *slice = ImageSlice{};
}

// Waits until the server has read the slice's last shared put (or has failed it).
void WaitForSlice(ImageSlices* slices, ImageSlice* slice, Display* display) {
    unsigned long errors = X11ErrorCount();
    while (slice->busy) {
        XEvent event;
        // Only completions are taken; every other event stays queued for the loop.
        if (XCheckTypedEvent(display, slices->completionType, &event)) {
            ImageSlicesCompleted(slices, event);
            continue;
        }
        if (X11ErrorCount() != errors) {
            slice->busy = false;
            break;
        }
        XFlush(display);
        pollfd connection = {ConnectionNumber(display), POLLIN, 0};
        if (poll(&connection, 1, kCompletionWaitMs) <= 0) {
            // After a round trip the server has carried out the put either way.
            XSync(display, False);
            slice->busy = false;
            break;
        }
        XEventsQueued(display, QueuedAfterReading);
    }
}

}  // namespace

int ImageSlicesCreate(ImageSlices* slices, Display* display, Visual* visual, int depth, int width, int height,
                      bool allowShared) {
    *slices = ImageSlices{};
    // The rows a slice holds: as many as fit its bytes at 4 bytes a pixel (the widest
    // pixels converted), at least one.
    int rows = ImageSliceBytes(width, height) / (4 * (width > 0 ? width : 1));
    rows = rows < 1 ? 1 : rows > height ? height : rows;
    bool shared = allowShared && XShmQueryExtension(display);
    for (ImageSlice& slice : slices->slices) {
        if (shared && !AttachShared(&slice, display, visual, depth, width, rows)) {
            // Both slices are one kind: a refused attach makes them plain.
            for (ImageSlice& made : slices->slices) FreeSlice(&made, display, true);
            return ImageSlicesCreate(slices, display, visual, depth, width, height, false);
        }
        if (!shared && !MakePlain(&slice, display, visual, depth, width, rows)) {
            ImageSlicesDestroy(slices, display);
            return 0;
        }
    }
    slices->rows = rows;
    slices->shared = shared;
    slices->completionType = shared ? XShmGetEventBase(display) + ShmCompletion : -1;
    // Plain slices go with the request already; without the small image strips simply
    // go through the shared slices.
    int smallRows = kSmallPutBytes / (4 * (width > 0 ? width : 1));
    smallRows = smallRows > rows ? rows : smallRows;
    ImageSlice small = {};
    if (shared && smallRows > 0 && MakePlain(&small, display, visual, depth, width, smallRows)) {
        slices->small = small.image;
        slices->smallRows = smallRows;
    }
    return 1;
}

void ImageSlicesDestroy(ImageSlices* slices, Display* display) {
    if (slices->shared) {
        // After a round trip the server has carried out every put, and failed those on a
        // window that is gone: no need to wait for a completion that may never come.
        XSync(display, False);
    }
    for (ImageSlice& slice : slices->slices) {
        slice.busy = false;
        FreeSlice(&slice, display, slices->shared);
    }
    if (slices->small) {
        XDestroyImage(slices->small);
    }
    *slices = ImageSlices{};
}

bool ImageSlicesCompleted(ImageSlices* slices, const XEvent& event) {
    if (!slices->shared || event.type != slices->completionType) {
        return false;
    }
    const XShmCompletionEvent& done = (const XShmCompletionEvent&)event;
    for (ImageSlice& slice : slices->slices) {
        if (slice.image && slice.segment.shmseg == done.shmseg) {
            slice.busy = false;
        }
    }
    return true;
}

XImage* ImageSlicesNext(ImageSlices* slices, Display* display, int rows) {
    slices->smallNext = slices->small && rows <= slices->smallRows;
    if (slices->smallNext) {
        return slices->small;
    }
    ImageSlice* slice = &slices->slices[slices->next];
    if (!slice->image) {
        return nullptr;
    }
    WaitForSlice(slices, slice, display);
    return slice->image;
}

void ImageSlicesPut(ImageSlices* slices, Display* display, Drawable drawable, GC gc, int x, int y, int height) {
    if (slices->smallNext) {
        slices->smallNext = false;
        if (height > 0) {
            XPutImage(display, drawable, gc, slices->small, 0, 0, x, y, (unsigned)slices->small->width,
                      (unsigned)height);
        }
        return;
    }
    ImageSlice* slice = &slices->slices[slices->next];
    if (!slice->image || height <= 0) {
        return;
    }
    if (slices->shared) {
        XShmPutImage(display, drawable, gc, slice->image, 0, 0, x, y, (unsigned)slice->image->width,
                     (unsigned)height, True);
        // Sent at once, so that the server reads this slice while the next rows go into the
        // other. Xlib would keep the request until its buffer fills or a wait flushes it,
        // and the wait for a completion that has already come does not: a whole frame at
        // 4K then spent a fifth of its time waiting for slices the server had been given
        // late.
        XFlush(display);
        slice->busy = true;
    } else {
        XPutImage(display, drawable, gc, slice->image, 0, 0, x, y, (unsigned)slice->image->width, (unsigned)height);
    }
    slices->next = (slices->next + 1) % kImageSlices;
}
