/*
 * Watches how long the user has been idle over a Wayland connection of its own, through either of
 * two idle protocols, and offers each as a table of functions. Open connects, binds a seat and the
 * chosen protocol's global, and asks to be told after idleMs without input. The compositor's
 * events then change the IdleState inside the WaylandIdle record, which Read copies out after
 * dispatching them. The record is the opaque state handed from call to call, and Close frees it.
 */
#include "wayland/WaylandIdle.h"

#include "protocols/ext-idle-notify.h"
#include "protocols/kde-idle.h"

#include <wayland-client.h>

#include <errno.h>
#include <stdlib.h>
#include <string.h>

namespace {

enum Protocol { kExt, kKde };

// Starts zeroed, so a null pointer means not bound or not created; OnGlobal and Close both rely on
// that.
struct WaylandIdle {
    Protocol protocol;
    wl_display* display;
    wl_registry* registry;
    wl_seat* seat;  // the first the compositor announces
    ext_idle_notifier_v1* notifier;
    org_kde_kwin_idle* kdeIdle;
    ext_idle_notification_v1* notification;
    org_kde_kwin_idle_timeout* kdeTimeout;
    IdleState now;
};

// Counts a period only on the change from active to idle: idled, idled, resumed, idled gives
// periods 2, not 3.
void Began(WaylandIdle* w) {
    if (!w->now.idle) {
        w->now.idle = true;
        w->now.periods++;
    }
}

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    WaylandIdle* w = (WaylandIdle*)data;
    if (strcmp(interface, wl_seat_interface.name) == 0 && !w->seat) {
        // Version 1 of wl_seat has no release request, so the plain destroy in Close is enough.
        w->seat = (wl_seat*)wl_registry_bind(registry, name, &wl_seat_interface, 1);
    } else if (w->protocol == kExt && strcmp(interface, ext_idle_notifier_v1_interface.name) == 0 && !w->notifier) {
        w->notifier = (ext_idle_notifier_v1*)wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1);
    } else if (w->protocol == kKde && strcmp(interface, org_kde_kwin_idle_interface.name) == 0 && !w->kdeIdle) {
        w->kdeIdle = (org_kde_kwin_idle*)wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1);
    }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnExtIdled(void* data, ext_idle_notification_v1*) {
    Began((WaylandIdle*)data);
}
void OnExtResumed(void* data, ext_idle_notification_v1*) {
    ((WaylandIdle*)data)->now.idle = false;
}
const ext_idle_notification_v1_listener kExtListener = {OnExtIdled, OnExtResumed};

void OnKdeIdle(void* data, org_kde_kwin_idle_timeout*) {
    Began((WaylandIdle*)data);
}
void OnKdeResumed(void* data, org_kde_kwin_idle_timeout*) {
    ((WaylandIdle*)data)->now.idle = false;
}
const org_kde_kwin_idle_timeout_listener kKdeListener = {OnKdeIdle, OnKdeResumed};

// Also takes a half-opened record, as Open's failures leave it. The objects go before the
// connection, since a proxy may not outlive its display.
void Close(void* state) {
    WaylandIdle* w = (WaylandIdle*)state;
    if (w->notification) ext_idle_notification_v1_destroy(w->notification);
    if (w->kdeTimeout) org_kde_kwin_idle_timeout_release(w->kdeTimeout);
    if (w->notifier) ext_idle_notifier_v1_destroy(w->notifier);
    if (w->kdeIdle) org_kde_kwin_idle_destroy(w->kdeIdle);
    if (w->seat) wl_seat_destroy(w->seat);
    if (w->registry) wl_registry_destroy(w->registry);
    if (w->display) wl_display_disconnect(w->display);
    delete w;
}

int Open(Protocol protocol, int idleMs, void** state) {
    // Only a Wayland session's own display: wl_display_connect would otherwise try
    // "wayland-0", which is no session of this user's to watch.
    const char* name = getenv("WAYLAND_DISPLAY");
    if (!name || !*name) {
        return 0;
    }
    WaylandIdle* w = new WaylandIdle{};
    w->protocol = protocol;
    w->display = wl_display_connect(nullptr);
    if (!w->display) {
        Close(w);
        return 0;
    }
    w->registry = wl_display_get_registry(w->display);
    wl_registry_add_listener(w->registry, &kRegistryListener, w);
    // One roundtrip is enough: the globals are announced, and OnGlobal has run for each, before it
    // returns.
    if (wl_display_roundtrip(w->display) < 0 || !w->seat || (!w->notifier && !w->kdeIdle)) {
        Close(w);
        return 0;
    }
    if (w->notifier) {
        w->notification = ext_idle_notifier_v1_get_idle_notification(w->notifier, (uint32_t)idleMs, w->seat);
        ext_idle_notification_v1_add_listener(w->notification, &kExtListener, w);
    } else {
        w->kdeTimeout = org_kde_kwin_idle_get_idle_timeout(w->kdeIdle, w->seat, (uint32_t)idleMs);
        org_kde_kwin_idle_timeout_add_listener(w->kdeTimeout, &kKdeListener, w);
    }
    // Sends the request now: the caller may next sleep on the descriptor, and an unsent request
    // would never bring an event.
    if (wl_display_flush(w->display) < 0) {
        Close(w);
        return 0;
    }
    *state = w;
    return 1;
}

int OpenExt(const SaverOptions&, int idleMs, void** state, std::string*) {
    return Open(kExt, idleMs, state);
}

int OpenKde(const SaverOptions&, int idleMs, void** state, std::string*) {
    return Open(kKde, idleMs, state);
}

int Descriptor(void* state) {
    return wl_display_get_fd(((WaylandIdle*)state)->display);
}

// No deadline of its own: every change arrives through the descriptor.
int TimeoutMs(void*) {
    return -1;
}

// Never blocks: what is queued is dispatched, then what the socket holds is read (the
// read itself does not wait) and dispatched.
int Read(void* state, IdleState* now) {
    WaylandIdle* w = (WaylandIdle*)state;
    // Preparing fails while events are still queued, so they are dispatched until the queue is
    // empty.
    while (wl_display_prepare_read(w->display) != 0) {
        if (wl_display_dispatch_pending(w->display) < 0) {
            return -1;
        }
    }
    // EAGAIN means only that the socket is full; the rest stays buffered for a later flush.
    // Leaving here must cancel the prepared read, which wl_display_read_events otherwise ends
    // itself.
    if (wl_display_flush(w->display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(w->display);
        return -1;
    }
    if (wl_display_read_events(w->display) < 0 || wl_display_dispatch_pending(w->display) < 0) {
        return -1;
    }
    *now = w->now;
    // If idle and resumed both arrive in one call, idle reads false but periods has grown by 1, so
    // the short period still shows.
    return 1;
}

}  // namespace

const IdleSource kExtIdleSource = {"ext_idle_notifier_v1", OpenExt, Descriptor, TimeoutMs, Read, nullptr, Close};
const IdleSource kKdeIdleSource = {"org_kde_kwin_idle", OpenKde, Descriptor, TimeoutMs, Read, nullptr, Close};
