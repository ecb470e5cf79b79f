// The watcher's tests' own Wayland client:
//   idle_test_client inhibit   a small window that inhibits idle (zwp_idle_inhibitor_v1)
//                              while it is shown; says "ready" on stdout once it is, and
//                              stays until it is ended
//   idle_test_client key       one key (X) pressed and released through KDE's fake input
//                              (org_kde_kwin_fake_input), which kwin counts as input
//   idle_test_client has NAME  whether the compositor offers the global NAME yet
// Status 0 when the compositor took it, 1 otherwise.
#include "protocols/idle-inhibit.h"
#include "protocols/kde-fake-input.h"
#include "protocols/xdg-shell.h"

#include <wayland-client.h>

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Starts zeroed in main and is filled by OnGlobal during the first roundtrip. A pointer still null
// afterwards means the compositor did not offer that global, or offered fake input in too old a
// version.
struct Client {
    wl_compositor* compositor;
    wl_shm* shm;
    xdg_wm_base* shell;
    zwp_idle_inhibit_manager_v1* inhibitManager;
    org_kde_kwin_fake_input* fakeInput;
    // Set by the first xdg_surface configure; Inhibit waits for it before it attaches a buffer.
    bool configured;
    const char* wanted;  // for has
    bool found;
};

// Called once for each global while main waits in its roundtrip; `data` is main's Client.
void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    Client* c = (Client*)data;
    // Once true it stays true whatever globals follow. The name is compared apart from the binding
    // below, so `has` also works for interfaces this client never binds.
    c->found = c->found || (c->wanted && strcmp(interface, c->wanted) == 0);
    if (strcmp(interface, wl_compositor_interface.name) == 0) {
        c->compositor = (wl_compositor*)wl_registry_bind(registry, name, &wl_compositor_interface, 1);
    } else if (strcmp(interface, wl_shm_interface.name) == 0) {
        c->shm = (wl_shm*)wl_registry_bind(registry, name, &wl_shm_interface, 1);
    } else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
        c->shell = (xdg_wm_base*)wl_registry_bind(registry, name, &xdg_wm_base_interface, 1);
    } else if (strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) == 0) {
        c->inhibitManager = (zwp_idle_inhibit_manager_v1*)wl_registry_bind(
            registry, name, &zwp_idle_inhibit_manager_v1_interface, 1);
    } else if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
        // The keyboard_key request exists only from version 4 on. With an older one the pointer
        // stays null and Key returns 1.
        c->fakeInput = (org_kde_kwin_fake_input*)wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface,
                                                                   4);
    }
}
// Does nothing, but the slot must be filled: libwayland aborts on an event whose listener entry is
// null.
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

// Without the pong a compositor may take the client for hung, and the window has to stay for as
// long as a test needs it.
void OnPing(void*, xdg_wm_base* shell, uint32_t serial) {
    xdg_wm_base_pong(shell, serial);
}
const xdg_wm_base_listener kShell = {OnPing};

void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
    xdg_surface_ack_configure(surface, serial);
    ((Client*)data)->configured = true;
}
const xdg_surface_listener kSurface = {OnSurfaceConfigure};

// The suggested size is ignored, so the window keeps its own 64 by 64 pixels; a close request is
// ignored too.
void OnToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) {}
void OnToplevelClose(void*, xdg_toplevel*) {}
// Bound at version 1: the later events never come.
const xdg_toplevel_listener kToplevel = {OnToplevelConfigure, OnToplevelClose, nullptr, nullptr};

// Returns 1 if a needed global is missing or a step fails; otherwise it blocks until the
// connection ends.
int Inhibit(wl_display* display, Client* c) {
    if (!c->compositor || !c->shm || !c->shell || !c->inhibitManager) return 1;
    xdg_wm_base_add_listener(c->shell, &kShell, c);
    wl_surface* surface = wl_compositor_create_surface(c->compositor);
    xdg_surface* xdg = xdg_wm_base_get_xdg_surface(c->shell, surface);
    xdg_surface_add_listener(xdg, &kSurface, c);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdg);
    xdg_toplevel_add_listener(toplevel, &kToplevel, c);
    // This commit carries no buffer: xdg-shell wants it first, answers with a configure, and
    // treats a buffer attached before that as a protocol error.
    wl_surface_commit(surface);
    while (!c->configured) {
        if (wl_display_dispatch(display) < 0) return 1;
    }
    const int kSide = 64;
    // 64 * 64 pixels of 4 bytes make 16384 bytes, with a stride of 256.
    const int size = kSide * kSide * 4;
    int fd = memfd_create("inhibitor", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return 1;
    void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return 1;
    memset(pixels, 0x80, size);
    wl_shm_pool* pool = wl_shm_create_pool(c->shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, kSide, kSide, kSide * 4, WL_SHM_FORMAT_XRGB8888);
    wl_surface_attach(surface, buffer, 0, 0);
    wl_surface_commit(surface);
    zwp_idle_inhibit_manager_v1_create_inhibitor(c->inhibitManager, surface);
    // Requests are only queued until flushed. The roundtrip returns once the compositor has
    // handled them all, so "ready" is not printed before the inhibitor exists, and a protocol
    // error gives 1.
    if (wl_display_roundtrip(display) < 0) return 1;
    printf("ready\n");
    // Stdout to a pipe is fully buffered, and the loop below would hold the line back.
    fflush(stdout);
    // Dispatching keeps pings answered while the window stays up.
    while (wl_display_dispatch(display) >= 0) {
    }
    return 0;
}

int Key(wl_display* display, Client* c) {
    if (!c->fakeInput) return 1;
    // Has to come before the keys: a compositor may ignore fake input from a client that has not
    // authenticated.
    org_kde_kwin_fake_input_authenticate(c->fakeInput, "vellomar tests", "a key for the idle watcher's tests");
    org_kde_kwin_fake_input_keyboard_key(c->fakeInput, KEY_X, 1);
    org_kde_kwin_fake_input_keyboard_key(c->fakeInput, KEY_X, 0);
    // Sends the queued press and release and waits until they are handled, before main
    // disconnects.
    return wl_display_roundtrip(display) < 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool inhibit = argc == 2 && strcmp(argv[1], "inhibit") == 0;
    bool key = argc == 2 && strcmp(argv[1], "key") == 0;
    bool has = argc == 3 && strcmp(argv[1], "has") == 0;
    // Wrong arguments give 2, before any connection is tried.
    if (!inhibit && !key && !has) return 2;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 1;
    Client client = {};
    client.wanted = has ? argv[2] : nullptr;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, &client);
    // The registry announces its globals before the roundtrip's reply, so one roundtrip fills
    // every pointer and `found`.
    if (wl_display_roundtrip(display) < 0) return 1;
    int status = inhibit ? Inhibit(display, &client) : key ? Key(display, &client) : client.found ? 0 : 1;
    wl_proxy* bound[] = {(wl_proxy*)client.compositor, (wl_proxy*)client.shm, (wl_proxy*)client.shell,
                         (wl_proxy*)client.inhibitManager, (wl_proxy*)client.fakeInput, (wl_proxy*)registry};
    // Globals that were not bound are null and must be skipped; the proxies go before the display
    // they belong to.
    for (wl_proxy* proxy : bound) {
        if (proxy) wl_proxy_destroy(proxy);
    }
    wl_display_disconnect(display);
    return status;
}
