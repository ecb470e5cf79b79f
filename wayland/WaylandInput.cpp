/*
 * Turns each seat's Wayland events into the two things the host understands: a key symbol, or the
 * end of the saver. WatchSeat starts the chain: the seat's capabilities bring a keyboard and a
 * pointer, whose listeners get the same WaylandSeat as their data. The keymap event fills the
 * keyboard state that later modifier and key events read, and the pointer's enter event sets the
 * output that later motion is placed on. ReleaseSeat must come before ReleaseKeymaps, and every
 * listener runs only while the display's events are dispatched.
 */
#include "wayland/WaylandInput.h"

#include "core/SaverInput.h"
#include "linux/SaverHost.h"

#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Replaces the seat's keymap and state only once both new ones exist, so a keymap that cannot be
// read or compiled leaves the earlier pair in use. The descriptor is ours to close on every path.
void OnKeymap(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    WaylandSaverRecord& w = WaylandSaver;
    auto* seat = static_cast<WaylandSeat*>(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        close(fd);
        return;
    }
    // The mapping outlives its descriptor, which can therefore be closed at once. It is private
    // because the protocol requires that from wl_seat version 7 on.
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (text == MAP_FAILED) {
        return;
    }
    // The text usually ends with a zero byte inside `size`, but need not: it is read up to
    // either, never beyond the mapping.
    const char* keymapText = static_cast<const char*>(text);
    xkb_keymap* keymap = xkb_keymap_new_from_buffer(w.xkb, keymapText, strnlen(keymapText, size),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (!keymap) {
        return;
    }
    xkb_state* state = xkb_state_new(keymap);
    if (!state) {
        xkb_keymap_unref(keymap);
        return;
    }
    // Both unrefs accept null, as on the seat's first keymap.
    xkb_state_unref(seat->keyState);
    xkb_keymap_unref(seat->keymap);
    seat->keymap = keymap;
    seat->keyState = state;
}

// Keys already down when the surface gets the keyboard were pressed for someone else
// (the Return that started the program): only later presses count.
void OnEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}

void OnLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}

void OnKey(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    auto* seat = static_cast<WaylandSeat*>(data);
    // A release does not count, such as that of a key already down at the start.
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
        return;
    }
    // Evdev codes are X key codes less 8.
    xkb_keysym_t symbol = seat->keyState ? xkb_state_key_get_one_sym(seat->keyState, key + 8) : XKB_KEY_NoSymbol;
    // Without a keymap the press still reaches the host, as XKB_KEY_NoSymbol.
    LinuxSaverHostKey(&WaylandSaver, symbol);
}

void OnModifiers(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                 uint32_t group) {
    auto* seat = static_cast<WaylandSeat*>(data);
    if (seat->keyState) {
        // The compositor sends the layout as one effective group, passed here as the locked
        // layout. Without this update the symbols would ignore Shift and layout switches.
        xkb_state_update_mask(seat->keyState, depressed, latched, locked, 0, 0, group);
    }
}

void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeatInfo};

// A position on a surface of ours, in the compositor's space (a surface that spans
// several outputs starts where its output does: the moves are what count).
void PointerAt(WaylandSeat* seat, wl_fixed_t x, wl_fixed_t y) {
    WaylandOutput* output = seat->pointerOutput;
    if (!output) {
        return;
    }
    double atX = output->x + wl_fixed_to_double(x);
    double atY = output->y + wl_fixed_to_double(y);
    // Each seat's pointer from where it first stood: two seats' pointers stand apart.
    if (!seat->pointerKnown) {
        seat->pointerKnown = true;
        seat->pointerX = atX;
        seat->pointerY = atY;
        return;
    }
    // Measured from the first position, not the last, so a slow drift adds up. With an output at x
    // 1920, a first position of 100 is stored as 2020; a move to 103.7 gives 3.7, cut to 3 whole
    // pixels.
    if (PointerMovedPastSlack((int)(atX - seat->pointerX), (int)(atY - seat->pointerY))) {
        LinuxSaverHostEnd(&WaylandSaver);
    }
}

void OnPointerEnter(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                    wl_fixed_t y) {
    auto* seat = static_cast<WaylandSeat*>(data);
    // No cursor over the saver.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    // Set before PointerAt, which ignores positions while there is no output.
    seat->pointerOutput = OutputOfSurface(surface);
    PointerAt(seat, x, y);
}

void OnPointerLeave(void* data, wl_pointer*, uint32_t, wl_surface*) {
    static_cast<WaylandSeat*>(data)->pointerOutput = nullptr;
}

void OnPointerMotion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    PointerAt(static_cast<WaylandSeat*>(data), x, y);
}

void OnButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
        LinuxSaverHostEnd(&WaylandSaver);
    }
}

// The wheel does not end the saver. The empty handlers must still be there: libwayland aborts on
// an event whose listener entry is null.
void OnAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void OnFrame(void*, wl_pointer*) {}
void OnAxisSource(void*, wl_pointer*, uint32_t) {}
void OnAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void OnAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t) {}
void OnAxisValue120(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener kPointerListener = {
    OnPointerEnter, OnPointerLeave, OnPointerMotion, OnButton, OnAxis, OnFrame, OnAxisSource, OnAxisStop,
    OnAxisDiscrete, OnAxisValue120,
};

void DropKeyboard(WaylandSeat* seat) {
    if (seat->keyboard) {
        // The release request tells the compositor too, but a seat bound at an older version lacks
        // it; there only the client's proxy can be destroyed.
        if (wl_keyboard_get_version(seat->keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
            wl_keyboard_release(seat->keyboard);
        } else {
            wl_keyboard_destroy(seat->keyboard);
        }
        seat->keyboard = nullptr;
    }
}

void DropPointer(WaylandSeat* seat) {
    if (seat->pointer) {
        if (wl_pointer_get_version(seat->pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
            wl_pointer_release(seat->pointer);
        } else {
            wl_pointer_destroy(seat->pointer);
        }
        seat->pointer = nullptr;
    }
    // No leave event follows once the pointer is gone, so the output is forgotten here.
    seat->pointerOutput = nullptr;
}

// Each event carries the whole set of capabilities, so one already held is kept and a missing bit
// drops its device.
void OnCapabilities(void* data, wl_seat*, uint32_t capabilities) {
    auto* seat = static_cast<WaylandSeat*>(data);
    bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (keyboard && !seat->keyboard) {
        seat->keyboard = wl_seat_get_keyboard(seat->seat);
        wl_keyboard_add_listener(seat->keyboard, &kKeyboardListener, seat);
    } else if (!keyboard) {
        DropKeyboard(seat);
    }
    if (pointer && !seat->pointer) {
        seat->pointer = wl_seat_get_pointer(seat->seat);
        wl_pointer_add_listener(seat->pointer, &kPointerListener, seat);
    } else if (!pointer) {
        DropPointer(seat);
    }
}

void OnSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};

}  // namespace

void WatchSeat(WaylandSeat* seat) {
    WaylandSaverRecord& w = WaylandSaver;
    // One context serves all seats, and it must exist before a keymap event is dispatched.
    if (!w.xkb) {
        w.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    }
    wl_seat_add_listener(seat->seat, &kSeatListener, seat);
}

void ReleaseSeat(WaylandSeat* seat) {
    DropKeyboard(seat);
    DropPointer(seat);
    xkb_state_unref(seat->keyState);
    xkb_keymap_unref(seat->keymap);
    if (wl_seat_get_version(seat->seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
        wl_seat_release(seat->seat);
    } else {
        wl_seat_destroy(seat->seat);
    }
    // Last, since the listeners of the objects let go above hold this record as their data.
    delete seat;
}

void ReleaseKeymaps(void) {
    xkb_context_unref(WaylandSaver.xkb);
    // Null lets a later WatchSeat make a new context.
    WaylandSaver.xkb = nullptr;
}
