#include "wayland/WaylandSurface.h"

#include "core/FrameLayout.h"
#include "core/SaverMessage.h"
#include "linux/FpsMeter.h"
#include "linux/MessagePicture.h"
#include "linux/QuotedText.h"
#include "linux/SaverLaunch.h"
#include "wayland/WaylandDesktop.h"

#include "protocols/fractional-scale.h"
#include "protocols/viewporter.h"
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

bool IsFrameSurface(const WaylandOutput& output) {
    return &output == FrameSurface();
}

// The device pixels per logical pixel of a surface drawn by the integer scale of its
// output, or by the compositor's preferred scale where it said one.
double DeviceScale(const WaylandOutput& output) {
    if (output.preferredScale > 0) {
        return output.preferredScale / 120.0;
    }
    return output.scale > 0 ? output.scale : 1;
}

// A size or place the compositor's numbers make, in device pixels, within what a buffer
// can have (WaylandBufferCreate refuses 0): sizes past it are no output's.
const double kMostPixels = 1 << 20;

// Rounds half away from zero, as the fractional scale's buffer sizes are to be; 0 for a
// number no buffer can have.
int RoundPixels(double pixels) {
    if (pixels >= kMostPixels || pixels <= -kMostPixels) {
        return 0;
    }
    return (int)(pixels < 0 ? pixels - 0.5 : pixels + 0.5);
}

// A surface larger than its output's device pixels and than any other output's can only
// be a kiosk's full-screen toplevel over the whole layout. (One the size of another
// output is a window the compositor moved there, as when its own output goes.)
bool Spans(const WaylandOutput& output) {
    if (output.width <= output.modeWidth && output.height <= output.modeHeight) {
        return false;
    }
    for (const WaylandOutput* other : WaylandSaver.outputs) {
        if (other->announced && output.width <= other->modeWidth && output.height <= other->modeHeight) {
            return false;
        }
    }
    return true;
}

// The top left corner of the compositor's layout, in logical pixels: where a surface that
// spans the layout lies.
void LayoutOrigin(int* x, int* y) {
    bool first = true;
    for (const WaylandOutput* o : WaylandSaver.outputs) {
        if (o->announced) {
            *x = first || o->x < *x ? o->x : *x;
            *y = first || o->y < *y ? o->y : *y;
            first = false;
        }
    }
    if (first) {
        *x = 0;
        *y = 0;
    }
}

// The size in device pixels of the buffers for the surface as configured. With a
// viewport a buffer is mapped onto the surface's logical size whatever its own size: it is
// then the surface's size at the compositor's preferred scale, or where it said none, the
// output's mode (the device pixels the compositor composes), so that at any scale one
// buffer pixel is one device pixel. Without one, only an integer buffer scale is possible.
void SizeBuffers(WaylandOutput* output) {
    const WaylandSaverRecord& w = WaylandSaver;
    int width = output->width;
    int height = output->height;
    output->bufferScale = 1;
    if (w.viewporter && output->preferredScale > 0) {
        output->bufferWidth = RoundPixels(width * DeviceScale(*output));
        output->bufferHeight = RoundPixels(height * DeviceScale(*output));
        return;
    }
    int scale = output->scale > 0 && output->scale <= 16 ? output->scale : 1;
    // A rotated output's mode is its size before the rotation.
    int modeWidth = output->modeWidth;
    int modeHeight = output->modeHeight;
    if ((modeWidth > modeHeight) != (width > height)) {
        modeWidth = output->modeHeight;
        modeHeight = output->modeWidth;
    }
    // The output's whole surface, as the compositor announces a scale of at least the
    // true one: its logical size at that scale covers the mode.
    bool wholeOutput = width <= modeWidth && height <= modeHeight && (double)width * scale >= modeWidth &&
                       (double)height * scale >= modeHeight;
    if (w.viewporter && wholeOutput) {
        output->bufferWidth = modeWidth;
        output->bufferHeight = modeHeight;
    } else {
        output->bufferScale = w.viewporter ? 1 : scale;
        output->bufferWidth = RoundPixels((double)width * scale);
        output->bufferHeight = RoundPixels((double)height * scale);
    }
    // A compositor may put a full-screen buffer of exactly the output's size on the output
    // as it is, without composing it (direct scan-out). Headless cage does, and its screen
    // copy then reads such a still picture as plain black: the picture a user's screen
    // tool or a test reads is only there in the frames we commit. A buffer one pixel wider
    // than the window's geometry (the spare column lies outside the output) is composed
    // like any window. Only where no viewport maps the buffer: the compositors that have
    // one (sway, KDE, GNOME, weston) compose it anyway.
    output->spareColumns = 0;
    if (!w.viewporter && output->xdgSurface && !Spans(*output) && output->bufferWidth > 0) {
        output->spareColumns = output->bufferScale;
        output->bufferWidth += output->spareColumns;
    }
}

int BufferWidth(const WaylandOutput& output) {
    return output.bufferWidth;
}

int BufferHeight(const WaylandOutput& output) {
    return output.bufferHeight;
}

void Configured(WaylandOutput* output, int width, int height);

void Fill(WaylandBuffer* buffer, const RECT& area, uint32_t color) {
    int words = buffer->stride / 4;
    for (int y = area.top; y < area.bottom; y++) {
        uint32_t* row = buffer->data + (size_t)y * (size_t)words;
        for (int x = area.left; x < area.right; x++) {
            row[x] = color | kOpaque;
        }
    }
}

// The frozen desktops (or the plain dark) in the rectangle of the buffer: the surface's
// own output's, and those of the outputs it spans, each at its place.
void PaintDesktop(const WaylandOutput& surface, WaylandBuffer* buffer, const RECT& area) {
    Fill(buffer, area, kPlainDark);
    int words = buffer->stride / 4;
    for (const WaylandOutput* output : WaylandSaver.outputs) {
        if (output != &surface && output->coveredBy != &surface) {
            continue;
        }
        RECT place = OutputArea(surface, *output);
        RECT picture = {place.left, place.top, place.left + output->desktopWidth, place.top + output->desktopHeight};
        RECT shown;
        RECT part;
        if (!ClipRect(picture, place, &shown) || !ClipRect(shown, area, &part)) {
            continue;
        }
        for (int y = part.top; y < part.bottom; y++) {
            const uint32_t* from = &output->desktop[(size_t)(y - place.top) * (size_t)output->desktopWidth +
                                                    (size_t)(part.left - place.left)];
            memcpy(buffer->data + (size_t)y * (size_t)words + part.left, from, (size_t)(part.right - part.left) * 4);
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

// The frame's output inside the frame's surface, in the buffer's pixels.
RECT FrameArea(const WaylandOutput& surface) {
    const WaylandOutput* frame = WaylandSaver.frameOutput;
    return frame ? OutputArea(surface, *frame) : RECT{0, 0, 0, 0};
}

// The message (MessagePicture.h) over the frame's output, the desktops around it where the
// surface spans others.
void PaintMessage(const WaylandOutput& surface, WaylandBuffer* buffer, const std::string& text) {
    RECT all = {0, 0, buffer->width, buffer->height};
    RECT area;
    if (!ClipRect(FrameArea(surface), all, &area)) {
        return;
    }
    PaintDesktop(surface, buffer, all);
    Fill(buffer, area, kMessageGround);
    TextFont* font = &WaylandSaver.font;
    MessageLayout layout;
    int width = area.right - area.left;
    int height = area.bottom - area.top;
    if (LayOutMessage(font, text, width, height, &layout)) {
        uint32_t* corner = buffer->data + (size_t)area.top * (size_t)(buffer->stride / 4) + area.left;
        DrawMessageBand(font, text, layout, corner, buffer->stride, 0, 0, width, height);
    }
}

// The meter's box, in the lower left corner of the frame's output.
RECT FpsBox(const WaylandOutput& surface, const WaylandBuffer& buffer) {
    TextFont* font = &WaylandSaver.font;
    if (!WaylandSaver.showFps || !TextFontOpen(font)) {
        return RECT{0, 0, 0, 0};
    }
    RECT all = {0, 0, buffer.width, buffer.height};
    RECT area;
    if (!ClipRect(FrameArea(surface), all, &area)) {
        return RECT{0, 0, 0, 0};
    }
    TextFontSize(font, TextPixels(area.bottom - area.top));
    int lineHeight = TextFontLineHeight(font);
    int width = TextFontWidth(font, "Load: 100.0%  ");
    int bottom = area.bottom - FpsMarginPixels;
    RECT box = {area.left + FpsMarginPixels, bottom - 2 * lineHeight, area.left + FpsMarginPixels + width, bottom};
    RECT clipped;
    return ClipRect(box, area, &clipped) ? clipped : RECT{0, 0, 0, 0};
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
    if (!IsFrameSurface(output)) {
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

// The outputs whose place lies inside a surface that spans the layout draw nothing of
// their own: their surfaces (which would each span it too, one over the other) go, and
// this one shows their desktops. A surface that no longer spans gives them back. True when
// that moved the frame's output onto another surface.
bool Cover(WaylandOutput* output) {
    WaylandSaverRecord& w = WaylandSaver;
    bool spans = Spans(*output);
    int left = 0;
    int top = 0;
    LayoutOrigin(&left, &top);
    bool frameMoved = false;
    for (WaylandOutput* other : w.outputs) {
        if (other == output || !other->announced) {
            continue;
        }
        bool inside = other->x >= left && other->y >= top && other->x < left + output->width &&
                      other->y < top + output->height;
        if (spans && inside && !other->coveredBy) {
            frameMoved = frameMoved || other == w.frameOutput;
            DestroySurface(other);  // gives back what it spanned
            other->coveredBy = output;
        } else if (!spans && other->coveredBy == output) {
            other->coveredBy = nullptr;
            frameMoved = frameMoved || other == w.frameOutput;
        }
    }
    // Those the covered ones spanned are this one's now.
    for (WaylandOutput* other : w.outputs) {
        if (spans && other != output && !other->coveredBy && !other->surface && other->announced &&
            !other->closed) {
            bool inside = other->x >= left && other->y >= top && other->x < left + output->width &&
                          other->y < top + output->height;
            if (inside) {
                frameMoved = frameMoved || other == w.frameOutput;
                other->coveredBy = output;
            }
        }
    }
    return frameMoved;
}

void Configured(WaylandOutput* output, int width, int height) {
    // A compositor that leaves the size to us: the output's, in logical pixels.
    int scale = output->scale > 0 ? output->scale : 1;
    if (width <= 0 || height <= 0) {
        width = output->modeWidth / scale;
        height = output->modeHeight / scale;
    }
    int bufferWidth = output->bufferWidth;
    int bufferHeight = output->bufferHeight;
    bool sized = width != output->width || height != output->height;
    output->width = width;
    output->height = height;
    output->configured = true;
    SizeBuffers(output);
    bool frameMoved = sized && Cover(output);
    // Every configure is answered with a whole picture, also one of the same size (a kiosk
    // configures again once it has mapped the surface).
    output->redraw = true;
    bool resized = sized || bufferWidth != output->bufferWidth || bufferHeight != output->bufferHeight;
    if (frameMoved || (resized && IsFrameSurface(*output))) {
        LayOutFrame();
    }
}

void OnLayerConfigure(void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    Configured(static_cast<WaylandOutput*>(data), (int)width, (int)height);
}

// The compositor took the surface away: its output is going (disabled, unplugged), and
// its global goes soon after. The output gets no surface again; the frame moves to
// another; once no output is left to cover the saver ends, as when its window is destroyed.
void OnLayerClosed(void* data, zwlr_layer_surface_v1*) {
    WaylandSaverRecord& w = WaylandSaver;
    auto* output = static_cast<WaylandOutput*>(data);
    bool frame = IsFrameSurface(*output);
    DestroySurface(output);
    output->closed = true;
    if (w.frameOutput == output) {
        w.frameOutput = nullptr;  // PlaceSurfaces picks another
    } else if (frame) {
        LayOutFrame();
    }
    bool left = false;
    for (const WaylandOutput* other : w.outputs) {
        left = left || (other->announced && !other->closed);
    }
    if (!left) {
        LinuxSaverHostEnd(&w);
    }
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

// The compositor's scale for the surface, in 120ths: the buffers are made at it from the
// next picture on.
void OnPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale) {
    auto* output = static_cast<WaylandOutput*>(data);
    if ((int)scale == output->preferredScale) {
        return;
    }
    output->preferredScale = (int)scale;
    if (output->configured) {
        Configured(output, output->width, output->height);
    }
}

const wp_fractional_scale_v1_listener kFractionalScaleListener = {OnPreferredScale};

}  // namespace

void CreateSurface(WaylandOutput* output) {
    WaylandSaverRecord& w = WaylandSaver;
    output->surface = wl_compositor_create_surface(w.compositor);
    wl_surface_set_user_data(output->surface, output);
    if (w.viewporter) {
        output->viewport = wp_viewporter_get_viewport(w.viewporter, output->surface);
        if (w.fractionalScale) {
            output->fractional = wp_fractional_scale_manager_v1_get_fractional_scale(w.fractionalScale,
                                                                                     output->surface);
            wp_fractional_scale_v1_add_listener(output->fractional, &kFractionalScaleListener, output);
        }
    }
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
    if (output->fractional) {
        wp_fractional_scale_v1_destroy(output->fractional);
        output->fractional = nullptr;
    }
    if (output->viewport) {
        wp_viewport_destroy(output->viewport);
        output->viewport = nullptr;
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
    output->preferredScale = 0;
    // The outputs it spanned get surfaces of their own again.
    for (WaylandOutput* other : WaylandSaver.outputs) {
        if (other->coveredBy == output) {
            other->coveredBy = nullptr;
        }
    }
}

void LayOutFrame(void) {
    WaylandSaverRecord& w = WaylandSaver;
    WaylandOutput* output = FrameSurface();
    FrameStoreFree(&w.model.frame);
    w.layouts++;
    RECT all = {0, 0, output ? BufferWidth(*output) : 0, output ? BufferHeight(*output) : 0};
    RECT area;
    if (!output || !output->configured || !ClipRect(FrameArea(*output), all, &area)) {
        w.model.frameRect = RECT{0, 0, 0, 0};
        return;
    }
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
    bool frame = IsFrameSurface(*output);
    std::string message = frame ? SurfaceMessage() : "";
    RECT all = {0, 0, buffer->width, buffer->height};
    RECT damage = {0, 0, 0, 0};
    RECT box = frame && message.empty() ? FpsBox(*output, *buffer) : RECT{0, 0, 0, 0};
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
    if (output->viewport) {
        wp_viewport_set_destination(output->viewport, output->width, output->height);
    } else {
        wl_surface_set_buffer_scale(output->surface, output->bufferScale);
    }
    if (output->spareColumns > 0) {
        xdg_surface_set_window_geometry(output->xdgSurface, 0, 0, output->width, output->height);
    }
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

WaylandOutput* FrameSurface(void) {
    WaylandOutput* frame = WaylandSaver.frameOutput;
    return frame && frame->coveredBy ? frame->coveredBy : frame;
}

RECT OutputArea(const WaylandOutput& surface, const WaylandOutput& output) {
    if (&output == &surface && !Spans(surface)) {
        return RECT{0, 0, surface.bufferWidth - surface.spareColumns, surface.bufferHeight};
    }
    int left = 0;
    int top = 0;
    LayoutOrigin(&left, &top);
    double scale = surface.width > 0 ? (double)surface.bufferWidth / surface.width : 1;
    int x = RoundPixels((output.x - left) * scale);
    int y = RoundPixels((output.y - top) * scale);
    return RECT{x, y, x + output.modeWidth, y + output.modeHeight};
}
