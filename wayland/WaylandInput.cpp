#include "wayland/WaylandInput.h"

#include "linux/SaverHost.h"

#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void OnKeymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    WaylandSaverRecord& w = WaylandSaver;
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0) {
        close(fd);
        return;
    }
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
    xkb_state_unref(w.keyState);
    xkb_keymap_unref(w.keymap);
    w.keymap = keymap;
    w.keyState = state;
}

// Keys already down when the surface gets the keyboard were pressed for someone else
// (the Return that started the program): only later presses count.
void OnEnter(void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {}

void OnLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {}

void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
    WaylandSaverRecord& w = WaylandSaver;
    if (state != WL_KEYBOARD_KEY_STATE_PRESSED) {
        return;
    }
    // Evdev codes are X key codes less 8.
    xkb_keysym_t symbol = w.keyState ? xkb_state_key_get_one_sym(w.keyState, key + 8) : XKB_KEY_NoSymbol;
    LinuxSaverHostKey(&w, symbol);
}

void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                 uint32_t group) {
    WaylandSaverRecord& w = WaylandSaver;
    if (w.keyState) {
        xkb_state_update_mask(w.keyState, depressed, latched, locked, 0, 0, group);
    }
}

void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardListener = {OnKeymap, OnEnter, OnLeave, OnKey, OnModifiers, OnRepeatInfo};

// A position on a surface of ours, in the compositor's space.
void PointerAt(WaylandOutput* output, wl_fixed_t x, wl_fixed_t y) {
    WaylandSaverRecord& w = WaylandSaver;
    if (!output) {
        return;
    }
    LinuxSaverHostPointerAt(&w, output->x + wl_fixed_to_int(x), output->y + wl_fixed_to_int(y));
}

void OnPointerEnter(void*, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
    WaylandSaverRecord& w = WaylandSaver;
    // No cursor over the saver.
    wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
    w.pointerOutput = OutputOfSurface(surface);
    PointerAt(w.pointerOutput, x, y);
}

void OnPointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {
    WaylandSaver.pointerOutput = nullptr;
}

void OnPointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    PointerAt(WaylandSaver.pointerOutput, x, y);
}

void OnButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
    if (state == WL_POINTER_BUTTON_STATE_PRESSED) {
        LinuxSaverHostEnd(&WaylandSaver);
    }
}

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

void OnCapabilities(void*, wl_seat* seat, uint32_t capabilities) {
    WaylandSaverRecord& w = WaylandSaver;
    bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
    bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
    if (keyboard && !w.keyboard) {
        w.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(w.keyboard, &kKeyboardListener, nullptr);
    } else if (!keyboard && w.keyboard) {
        wl_keyboard_destroy(w.keyboard);
        w.keyboard = nullptr;
    }
    if (pointer && !w.pointer) {
        w.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(w.pointer, &kPointerListener, nullptr);
    } else if (!pointer && w.pointer) {
        wl_pointer_destroy(w.pointer);
        w.pointer = nullptr;
        w.pointerOutput = nullptr;
    }
}

void OnSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {OnCapabilities, OnSeatName};

}  // namespace

void WatchSeat(wl_seat* seat) {
    WaylandSaverRecord& w = WaylandSaver;
    if (!w.xkb) {
        w.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    }
    wl_seat_add_listener(seat, &kSeatListener, nullptr);
}

void ReleaseSeat(void) {
    WaylandSaverRecord& w = WaylandSaver;
    if (w.keyboard) {
        wl_keyboard_destroy(w.keyboard);
        w.keyboard = nullptr;
    }
    if (w.pointer) {
        wl_pointer_destroy(w.pointer);
        w.pointer = nullptr;
    }
    xkb_state_unref(w.keyState);
    xkb_keymap_unref(w.keymap);
    xkb_context_unref(w.xkb);
    w.keyState = nullptr;
    w.keymap = nullptr;
    w.xkb = nullptr;
}
