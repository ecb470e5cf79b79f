#include "wayland/WaylandSurface.h"

#include "core/FrameLayout.h"
#include "core/SaverMessage.h"
#include "linux/FpsMeter.h"
#include "linux/MessagePicture.h"
#include "linux/QuotedText.h"
#include "linux/SaverLaunch.h"
#include "wayland/WaylandDesktop.h"

#include "protocols/xdg-shell.h"
// The layer shell's header names a parameter `namespace`, which C++ reserves.
#define namespace namespace_
#include "protocols/wlr-layer-shell.h"
#undef namespace

#include <stdio.h>
#include <string.h>

namespace {

const uint32_t kWhite = 0xffffff;
const uint32_t kBlack = 0x000000;
// The unused top byte of every XRGB8888 word written: all ones. Compositors show the
// pixels as they are, but some readers of the buffer (weston's screenshooter, recorders)
// take that byte for alpha, and a 0 there makes the whole saver transparent to them.
const uint32_t kOpaque = 0xff000000;

bool IsFrameOutput(const WaylandOutput& output) {
    return &output == WaylandSaver.frameOutput;
}

// The buffer size of the surface: its logical size at its scale, so that one byte triple
// of the frame is one device pixel.
int BufferWidth(const WaylandOutput& output) {
    return output.width * output.bufferScale;
}

int BufferHeight(const WaylandOutput& output) {
    return output.height * output.bufferScale;
}

void Fill(WaylandBuffer* buffer, const RECT& area, uint32_t color) {
    int words = buffer->stride / 4;
    for (int y = area.top; y < area.bottom; y++) {
        uint32_t* row = buffer->data + (size_t)y * (size_t)words;
        for (int x = area.left; x < area.right; x++) {
            row[x] = color | kOpaque;
        }
    }
}

// The frozen desktop (or the plain dark) in the rectangle of the buffer.
void PaintDesktop(const WaylandOutput& output, WaylandBuffer* buffer, const RECT& area) {
    int words = buffer->stride / 4;
    for (int y = area.top; y < area.bottom; y++) {
        uint32_t* row = buffer->data + (size_t)y * (size_t)words;
        int x = area.left;
        if (y < output.desktopHeight) {
            int end = area.right < output.desktopWidth ? area.right : output.desktopWidth;
            if (end > x) {
                memcpy(row + x, &output.desktop[(size_t)y * (size_t)output.desktopWidth + (size_t)x],
                       (size_t)(end - x) * 4);
                x = end;
            }
        }
        for (; x < area.right; x++) {
            row[x] = kPlainDark | kOpaque;
        }
    }
}

// Frame rows top .. top+count-1 (from the frame's top) into the buffer. The rows still
// white from the lay-out hold no bytes yet: they are filled white.
void PutFrameRows(WaylandBuffer* buffer, int top, int count) {
    const SaverModel& m = WaylandSaver.model;
    if (!m.frame.bits || count <= 0) {
        return;
    }
    const RECT& rect = m.frameRect;
    int white = m.frame.whiteRows - top;
    if (white > 0) {
        white = white < count ? white : count;
        Fill(buffer, RECT{rect.left, rect.top + top, rect.left + m.frame.width, rect.top + top + white}, kWhite);
        top += white;
        count -= white;
        if (count <= 0) {
            return;
        }
    }
    char* target = reinterpret_cast<char*>(buffer->data) + (size_t)(rect.top + top) * (size_t)buffer->stride +
                   (size_t)rect.left * 4;
    ConvertFrameRows(WaylandSaver.format, m.frame, top, count, target, buffer->stride);
}

// The text size for a surface of this many device pixels high: about 45 lines on it, and
// never smaller than a small desktop font.
int TextPixels(int height) {
    int pixels = height / 45;
    return pixels < 13 ? 13 : pixels;
}

// The message (MessagePicture.h) over the whole buffer, which is the surface's pixels.
void PaintMessage(const WaylandOutput& output, WaylandBuffer* buffer, const std::string& text) {
    RECT all = {0, 0, buffer->width, buffer->height};
    Fill(buffer, all, kMessageGround);
    TextFont* font = &WaylandSaver.font;
    MessageLayout layout;
    if (LayOutMessage(font, text, buffer->width, buffer->height, &layout)) {
        DrawMessageBand(font, text, layout, buffer->data, buffer->stride, 0, 0, buffer->width, buffer->height);
    }
}

RECT FpsBox(const WaylandBuffer& buffer) {
    TextFont* font = &WaylandSaver.font;
    if (!WaylandSaver.showFps || !TextFontOpen(font)) {
        return RECT{0, 0, 0, 0};
    }
    TextFontSize(font, TextPixels(buffer.height));
    int lineHeight = TextFontLineHeight(font);
    int width = TextFontWidth(font, "Load: 100.0%  ");
    int bottom = buffer.height - FpsMarginPixels;
    RECT box = {FpsMarginPixels, bottom - 2 * lineHeight, FpsMarginPixels + width, bottom};
    RECT all = {0, 0, buffer.width, buffer.height};
    RECT clipped;
    return ClipRect(box, all, &clipped) ? clipped : RECT{0, 0, 0, 0};
}

void DrawFps(WaylandBuffer* buffer, const RECT& box) {
    if (box.right <= box.left) {
        return;
    }
    Fill(buffer, box, kBlack);
    TextFont* font = &WaylandSaver.font;
    int lineHeight = TextFontLineHeight(font);
    const char* lines[] = {WaylandSaver.fps.fps, WaylandSaver.fps.load};
    for (int i = 0; i < 2; i++) {
        TextFontDraw(font, buffer->data, buffer->stride, box.right, box.bottom, box.left,
                        box.top + i * lineHeight + TextFontAscent(font), lines[i], kWhite);
    }
}

// The surface's picture in the rectangle: bands of desktop and the frame, without the
// meter. Frame rows are converted whole where the rectangle meets them.
void PaintArea(const WaylandOutput& output, WaylandBuffer* buffer, const RECT& area) {
    PaintDesktop(output, buffer, area);
    if (!IsFrameOutput(output)) {
        return;
    }
    const RECT& frame = WaylandSaver.model.frameRect;
    RECT part;
    if (ClipRect(frame, area, &part)) {
        PutFrameRows(buffer, part.top - frame.top, part.bottom - part.top);
    }
}

// A free buffer of the surface's size, the one that is least behind; null when every
// one is the compositor's and no other can be made.
WaylandBuffer* FreeBuffer(WaylandOutput* output, bool make) {
    WaylandBuffer* best = nullptr;
    WaylandBuffer* empty = nullptr;
    int width = BufferWidth(*output);
    int height = BufferHeight(*output);
    for (WaylandBuffer& b : output->buffers) {
        if (b.buffer && !b.busy && (b.width != width || b.height != height)) {
            WaylandBufferDestroy(&b);  // of a size the surface no longer has
        }
        if (!b.buffer) {
            empty = empty ? empty : &b;
        } else if (!b.busy && (!best || b.shownRows > best->shownRows)) {
            best = &b;
        }
    }
    if (best || !make || !empty) {
        return best;
    }
    if (!WaylandBufferCreate(empty, WaylandSaver.shm, width, height, WL_SHM_FORMAT_XRGB8888)) {
        // A surface without a buffer is never shown, and one that is not shown gets no
        // keys: a saver that covered nothing and heard nothing would run until a signal.
        // It ends, and says why.
        if (WaylandSaver.exitStatus < 0) {
            // An output's name comes with wl_output 4; an older compositor's has none.
            std::string which = output->name.empty() ? "" : " for the output " + QuotedText(output->name);
            WaylandSaver.exitStatus = FailLinuxSaver("cannot make a picture of " + std::to_string(width) + "x" +
                                                     std::to_string(height) + " pixels" + which);
        }
        return nullptr;
    }
    return empty;
}

void OnFrameDone(void* data, wl_callback* callback, uint32_t) {
    auto* output = static_cast<WaylandOutput*>(data);
    wl_callback_destroy(callback);
    output->frameDone = nullptr;
}

const wl_callback_listener kFrameListener = {OnFrameDone};

void Configured(WaylandOutput* output, int width, int height) {
    // A compositor that leaves the size to us: the output's, in logical pixels.
    int scale = output->scale > 0 ? output->scale : 1;
    if (width <= 0 || height <= 0) {
        width = output->modeWidth / scale;
        height = output->modeHeight / scale;
    }
    bool resized = width != output->width || height != output->height || scale != output->bufferScale;
    output->width = width;
    output->height = height;
    output->bufferScale = scale;
    output->configured = true;
    if (resized) {
        output->redraw = true;
        if (IsFrameOutput(*output)) {
            LayOutFrame();
        }
    }
}

void OnLayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    Configured(static_cast<WaylandOutput*>(data), (int)width, (int)height);
}

// The compositor took the surface away (the output is going, or it closes us): the
// saver ends, as when its window is destroyed.
void OnLayerClosed(void*, zwlr_layer_surface_v1*) {
    LinuxSaverHostEnd(&WaylandSaver);
}

const zwlr_layer_surface_v1_listener kLayerListener = {OnLayerConfigure, OnLayerClosed};

// The toplevel's size comes first, then the xdg surface's configure that ends the set.
void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    auto* output = static_cast<WaylandOutput*>(data);
    output->pendingWidth = width;
    output->pendingHeight = height;
}

void OnToplevelClose(void*, xdg_toplevel*) {
    LinuxSaverHostEnd(&WaylandSaver);
}

void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                                 OnToplevelCapabilities};

void OnXdgConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    auto* output = static_cast<WaylandOutput*>(data);
    xdg_surface_ack_configure(surface, serial);
    Configured(output, output->pendingWidth, output->pendingHeight);
}

const xdg_surface_listener kXdgSurfaceListener = {OnXdgConfigure};

}  // namespace

void CreateSurface(WaylandOutput* output) {
    WaylandSaverRecord& w = WaylandSaver;
    output->surface = wl_compositor_create_surface(w.compositor);
    wl_surface_set_user_data(output->surface, output);
    if (w.layerShell) {
        output->layer = zwlr_layer_shell_v1_get_layer_surface(w.layerShell, output->surface, output->output,
                                                               ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "vellomar");
        zwlr_layer_surface_v1_add_listener(output->layer, &kLayerListener, output);
        zwlr_layer_surface_v1_set_size(output->layer, 0, 0);
        zwlr_layer_surface_v1_set_anchor(output->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                            ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                            ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                            ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        // Over the panels' exclusive zones too, not beside them.
        zwlr_layer_surface_v1_set_exclusive_zone(output->layer, -1);
        // 1 is "exclusive" from version 4 on and "true" before it: the keyboard is ours.
        zwlr_layer_surface_v1_set_keyboard_interactivity(output->layer, 1);
    } else {
        output->xdgSurface = xdg_wm_base_get_xdg_surface(w.wmBase, output->surface);
        xdg_surface_add_listener(output->xdgSurface, &kXdgSurfaceListener, output);
        output->toplevel = xdg_surface_get_toplevel(output->xdgSurface);
        xdg_toplevel_add_listener(output->toplevel, &kToplevelListener, output);
        xdg_toplevel_set_title(output->toplevel, "Vellomar");
        xdg_toplevel_set_app_id(output->toplevel, "vellomar");
        xdg_toplevel_set_fullscreen(output->toplevel, output->output);
    }
    wl_surface_commit(output->surface);
}

void DestroySurface(WaylandOutput* output) {
    if (output->frameDone) {
        wl_callback_destroy(output->frameDone);
        output->frameDone = nullptr;
    }
    if (output->layer) {
        zwlr_layer_surface_v1_destroy(output->layer);
        output->layer = nullptr;
    }
    if (output->toplevel) {
        xdg_toplevel_destroy(output->toplevel);
        output->toplevel = nullptr;
    }
    if (output->xdgSurface) {
        xdg_surface_destroy(output->xdgSurface);
        output->xdgSurface = nullptr;
    }
    if (output->surface) {
        wl_surface_destroy(output->surface);
        output->surface = nullptr;
    }
    for (WaylandBuffer& b : output->buffers) {
        WaylandBufferDestroy(&b);
    }
    output->configured = false;
    output->width = 0;
    output->height = 0;
}

void LayOutFrame(void) {
    WaylandSaverRecord& w = WaylandSaver;
    WaylandOutput* output = w.frameOutput;
    FrameStoreFree(&w.model.frame);
    w.layouts++;
    if (!output || !output->configured) {
        w.model.frameRect = RECT{0, 0, 0, 0};
        return;
    }
    RECT area = {0, 0, BufferWidth(*output), BufferHeight(*output)};
    int rows = LinuxSaverHostLayOut(&w, area);
    if (rows > 0) {
        w.scrolledRows += rows;
    }
    output->redraw = true;
}

std::string SurfaceMessage(void) {
    const WaylandSaverRecord& w = WaylandSaver;
    // The buffers are made as they are drawn: the frame's image is the frame bits alone.
    return SaverMessageString(&w.model, {w.folder->folder.c_str(), w.folderProblem.c_str(), true});
}

bool SurfaceReady(const WaylandOutput& output) {
    if (!output.surface || !output.configured || output.frameDone) {
        return false;
    }
    for (const WaylandBuffer& b : output.buffers) {
        if (!b.buffer || !b.busy) {
            return true;
        }
    }
    return false;
}

int DrawSurface(WaylandOutput* output) {
    WaylandSaverRecord& w = WaylandSaver;
    WaylandBuffer* buffer = FreeBuffer(output, true);
    if (!buffer) {
        return 0;
    }
    bool frame = IsFrameOutput(*output);
    std::string message = frame ? SurfaceMessage() : "";
    RECT all = {0, 0, buffer->width, buffer->height};
    RECT damage = {0, 0, 0, 0};
    RECT box = frame && message.empty() ? FpsBox(*buffer) : RECT{0, 0, 0, 0};
    bool whole = output->redraw || !buffer->drawn || buffer->layout != w.layouts || !message.empty();
    const FrameStore& bits = w.model.frame;
    const RECT& rect = w.model.frameRect;
    if (whole) {
        if (!message.empty()) {
            PaintMessage(*output, buffer, message);
        } else {
            PaintArea(*output, buffer, all);
        }
        damage = all;
    } else if (frame && bits.bits && w.scrolledRows != buffer->shownRows) {
        // What the meter covers is put back first, so that the move below moves the
        // picture's pixels and not the meter's.
        if (box.right > box.left) {
            PaintArea(*output, buffer, box);
        }
        long long behind = w.scrolledRows - buffer->shownRows;
        int keep = behind < bits.height ? bits.height - (int)behind : 0;
        int words = buffer->stride / 4;
        for (int row = 0; row < keep; row++) {
            uint32_t* to = buffer->data + (size_t)(rect.top + row) * (size_t)words + rect.left;
            memmove(to, to + (size_t)(bits.height - keep) * (size_t)words, (size_t)bits.width * 4);
        }
        PutFrameRows(buffer, keep, bits.height - keep);
        damage = rect;
    }
    if (box.right > box.left) {
        DrawFps(buffer, box);
        RECT both = damage;
        if (both.right <= both.left) {
            both = box;
        } else {
            both.left = box.left < both.left ? box.left : both.left;
            both.top = box.top < both.top ? box.top : both.top;
            both.right = box.right > both.right ? box.right : both.right;
            both.bottom = box.bottom > both.bottom ? box.bottom : both.bottom;
        }
        damage = both;
    }
    buffer->drawn = true;
    buffer->layout = w.layouts;
    buffer->shownRows = w.scrolledRows;
    output->redraw = false;
    wl_surface_set_buffer_scale(output->surface, output->bufferScale);
    wl_surface_attach(output->surface, buffer->buffer, 0, 0);
    if (damage.right > damage.left) {
        wl_surface_damage_buffer(output->surface, damage.left, damage.top, damage.right - damage.left,
                                 damage.bottom - damage.top);
    }
    output->frameDone = wl_surface_frame(output->surface);
    wl_callback_add_listener(output->frameDone, &kFrameListener, output);
    wl_surface_commit(output->surface);
    buffer->busy = true;
    return 1;
}
