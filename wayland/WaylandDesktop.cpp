#include "wayland/WaylandDesktop.h"

#include "protocols/wlr-screencopy.h"

#include <string.h>

namespace {

void Finish(WaylandOutput* output, bool taken) {
    if (taken) {
        const WaylandBuffer& b = output->copyBuffer;
        output->desktopWidth = b.width;
        output->desktopHeight = b.height;
        output->desktop.assign((size_t)b.width * (size_t)b.height, 0);
        int words = b.stride / 4;
        for (int row = 0; row < b.height; row++) {
            // The copy may come bottom row first (y-inverted).
            int from = output->copyYInverted ? b.height - 1 - row : row;
            memcpy(&output->desktop[(size_t)row * (size_t)b.width], b.data + (size_t)from * (size_t)words,
                   (size_t)b.width * 4);
        }
        // The top byte, padding or alpha, comes as the compositor left it: the bands carry
        // it all ones, as every pixel of ours (WaylandSurface.cpp).
        for (uint32_t& pixel : output->desktop) {
            pixel |= 0xff000000u;
        }
    }
    StopDesktopCopy(output);
    output->copied = true;
}

void OnBuffer(void* data, zwlr_screencopy_frame_v1* frame, uint32_t format, uint32_t width, uint32_t height,
              uint32_t stride) {
    auto* output = static_cast<WaylandOutput*>(data);
    // Only the 32-bit words whose low three bytes are blue, green and red can become the
    // bands as they are (an alpha byte above them means nothing on screen).
    if (output->copyBuffer.buffer || (format != WL_SHM_FORMAT_XRGB8888 && format != WL_SHM_FORMAT_ARGB8888) ||
        stride != width * 4) {
        return;
    }
    // A failure leaves `buffer` null, which OnBufferDone takes as no usable offer.
    if (!WaylandBufferCreate(&output->copyBuffer, WaylandSaver.shm, (int)width, (int)height, format)) {
        return;
    }
    // Before version 3 no buffer_done follows: the offer is complete with this event.
    if (zwlr_screencopy_frame_v1_get_version(frame) < 3) {
        zwlr_screencopy_frame_v1_copy(frame, output->copyBuffer.buffer);
    }
}

void OnFlags(void* data, zwlr_screencopy_frame_v1*, uint32_t flags) {
    static_cast<WaylandOutput*>(data)->copyYInverted = (flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT) != 0;
}

void OnReady(void* data, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {
    Finish(static_cast<WaylandOutput*>(data), true);
}

void OnFailed(void* data, zwlr_screencopy_frame_v1*) {
    Finish(static_cast<WaylandOutput*>(data), false);
}

void OnDamage(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t, uint32_t) {}

void OnDmabuf(void*, zwlr_screencopy_frame_v1*, uint32_t, uint32_t, uint32_t) {}

// Comes from version 3 on, after the offers. OnBuffer asks for the copy itself only below version
// 3, so it is asked for once.
void OnBufferDone(void* data, zwlr_screencopy_frame_v1* frame) {
    auto* output = static_cast<WaylandOutput*>(data);
    if (!output->copyBuffer.buffer) {
        Finish(output, false);  // no offer we can take
        return;
    }
    zwlr_screencopy_frame_v1_copy(frame, output->copyBuffer.buffer);
}

const zwlr_screencopy_frame_v1_listener kFrameListener = {
    OnBuffer, OnFlags, OnReady, OnFailed, OnDamage, OnDmabuf, OnBufferDone,
};

}  // namespace

// No copy may be under way here: `output->copy` is overwritten, not destroyed.
void StartDesktopCopy(WaylandOutput* output) {
    output->desktop.clear();
    output->desktopWidth = 0;
    output->desktopHeight = 0;
    output->copied = false;
    if (!WaylandSaver.screencopy) {
        output->copied = true;
        return;
    }
    // Without the cursor: the saver hides it.
    output->copy = zwlr_screencopy_manager_v1_capture_output(WaylandSaver.screencopy, 0, output->output);
    // The events carry the bare record pointer, so StopDesktopCopy must run before the record is
    // deleted, as FreeOutput does.
    zwlr_screencopy_frame_v1_add_listener(output->copy, &kFrameListener, output);
}

// Does nothing the second time, and leaves setting `copied` to the caller.
void StopDesktopCopy(WaylandOutput* output) {
    if (output->copy) {
        zwlr_screencopy_frame_v1_destroy(output->copy);
        output->copy = nullptr;
    }
    WaylandBufferDestroy(&output->copyBuffer);
}
