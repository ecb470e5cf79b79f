// The tests' pointer: a virtual pointer on the compositor's seat (zwlr_virtual_pointer_v1),
// which gives the seat a pointer to move and click.
//   wayland_virtual_pointer move X Y WIDTH HEIGHT DX DY   to (X, Y) of a WIDTH x HEIGHT
//                                                       space, then by (DX, DY)
//   wayland_virtual_pointer click                       the left button, down and up
// Status 0 when the compositor took it all, 1 otherwise.
#include "protocols/wlr-virtual-pointer.h"

#include <wayland-client.h>

#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {

wl_seat* gSeat;
zwlr_virtual_pointer_manager_v1* gManager;

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (strcmp(interface, wl_seat_interface.name) == 0 && !gSeat) {
        gSeat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        gManager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

uint32_t Ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The program under test binds the seat's new pointer only after it is announced.
void Settle(wl_display* display) {
    wl_display_roundtrip(display);
    usleep(50000);
}

}  // namespace

int main(int argc, char** argv) {
    bool move = argc == 8 && strcmp(argv[1], "move") == 0;
    bool click = argc == 2 && strcmp(argv[1], "click") == 0;
    if (!move && !click) return 2;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 1;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, nullptr);
    wl_display_roundtrip(display);
    if (!gManager) {
        wl_registry_destroy(registry);
        wl_display_disconnect(display);
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(gManager, gSeat);
    Settle(display);
    if (move) {
        uint32_t x = (uint32_t)atoi(argv[2]), y = (uint32_t)atoi(argv[3]);
        uint32_t width = (uint32_t)atoi(argv[4]), height = (uint32_t)atoi(argv[5]);
        int dx = atoi(argv[6]), dy = atoi(argv[7]);
        zwlr_virtual_pointer_v1_motion_absolute(pointer, Ms(), x, y, width, height);
        zwlr_virtual_pointer_v1_frame(pointer);
        Settle(display);
        if (dx || dy) {
            zwlr_virtual_pointer_v1_motion(pointer, Ms(), wl_fixed_from_int(dx), wl_fixed_from_int(dy));
            zwlr_virtual_pointer_v1_frame(pointer);
            Settle(display);
        }
    } else {
        const uint32_t kLeftButton = 0x110;  // BTN_LEFT
        zwlr_virtual_pointer_v1_button(pointer, Ms(), kLeftButton, WL_POINTER_BUTTON_STATE_PRESSED);
        zwlr_virtual_pointer_v1_frame(pointer);
        Settle(display);
        zwlr_virtual_pointer_v1_button(pointer, Ms(), kLeftButton, WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer);
        Settle(display);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    int status = wl_display_roundtrip(display) < 0 ? 1 : 0;
    zwlr_virtual_pointer_manager_v1_destroy(gManager);
    if (gSeat) wl_seat_destroy(gSeat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return status;
}
