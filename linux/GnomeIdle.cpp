#include "linux/GnomeIdle.h"

#include <systemd/sd-bus.h>

#include <time.h>

namespace {

const char kMonitorName[] = "org.gnome.Mutter.IdleMonitor";
const char kMonitorPath[] = "/org/gnome/Mutter/IdleMonitor/Core";
const char kSessionName[] = "org.gnome.SessionManager";
const char kSessionPath[] = "/org/gnome/SessionManager";
// The session manager's inhibitor flag for "keep the session from going idle".
const uint32_t kInhibitIdle = 8;
// Both answer at once; a bus that does not must not hold the watcher up for long.
const uint64_t kAnswerUs = 2000000;

struct GnomeIdle {
    sd_bus* bus;
    sd_bus_slot* match;
    uint32_t idleWatch;    // fires each time the idle time reaches the period
    uint32_t activeWatch;  // fires once, at the first input after it was added; 0: none
    bool lost;
    IdleState now;
};

bool HasOwner(sd_bus* bus, const char* name) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int has = 0;
    int got = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                 "NameHasOwner", &error, &reply, "s", name);
    if (got >= 0 && sd_bus_message_read(reply, "b", &has) < 0) {
        has = 0;
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return got >= 0 && has;
}

// A watch's id, or 0 when it could not be added.
uint32_t AddWatch(sd_bus* bus, const char* method, bool withInterval, uint64_t intervalMs) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    uint32_t id = 0;
    int got = withInterval ? sd_bus_call_method(bus, kMonitorName, kMonitorPath, kMonitorName, method, &error,
                                                &reply, "t", intervalMs)
                           : sd_bus_call_method(bus, kMonitorName, kMonitorPath, kMonitorName, method, &error,
                                                &reply, "");
    if (got < 0 || sd_bus_message_read(reply, "u", &id) < 0) {
        id = 0;
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return id;
}

int OnWatchFired(sd_bus_message* message, void* data, sd_bus_error*) {
    GnomeIdle* g = (GnomeIdle*)data;
    uint32_t id = 0;
    if (sd_bus_message_read(message, "u", &id) < 0) {
        return 0;
    }
    if (id == g->idleWatch && !g->now.idle) {
        g->now.idle = true;
        g->now.periods++;
        // A user-active watch fires once: one for each idle period.
        g->activeWatch = AddWatch(g->bus, "AddUserActiveWatch", false, 0);
        g->lost = g->activeWatch == 0;
    } else if (id != 0 && id == g->activeWatch) {
        g->now.idle = false;
        g->activeWatch = 0;
    }
    return 0;
}

void Close(void* state) {
    GnomeIdle* g = (GnomeIdle*)state;
    sd_bus_slot_unref(g->match);
    if (g->bus) sd_bus_flush_close_unref(g->bus);
    delete g;
}

int Open(const SaverOptions&, int idleMs, void** state, std::string*) {
    GnomeIdle* g = new GnomeIdle{};
    if (sd_bus_open_user(&g->bus) < 0) {
        Close(g);
        return 0;
    }
    sd_bus_set_method_call_timeout(g->bus, kAnswerUs);
    // Only a monitor that runs: the name is asked for, not started by the bus. The match
    // names no sender: a signal comes from the monitor's unique name, not its known one.
    if (!HasOwner(g->bus, kMonitorName) ||
        sd_bus_match_signal(g->bus, &g->match, nullptr, kMonitorPath, kMonitorName, "WatchFired", OnWatchFired,
                            g) < 0 ||
        (g->idleWatch = AddWatch(g->bus, "AddIdleWatch", true, (uint64_t)idleMs)) == 0) {
        Close(g);
        return 0;
    }
    *state = g;
    return 1;
}

int Descriptor(void* state) {
    return sd_bus_get_fd(((GnomeIdle*)state)->bus);
}

// sd-bus's own deadlines (a call's answer, an authentication) are its to keep.
int TimeoutMs(void* state) {
    uint64_t until = 0;
    if (sd_bus_get_timeout(((GnomeIdle*)state)->bus, &until) < 0 || until == UINT64_MAX) {
        return -1;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t nowUs = (uint64_t)now.tv_sec * 1000000 + (uint64_t)now.tv_nsec / 1000;
    return until <= nowUs ? 0 : (int)((until - nowUs + 999) / 1000);
}

int Read(void* state, IdleState* now) {
    GnomeIdle* g = (GnomeIdle*)state;
    int got;
    while ((got = sd_bus_process(g->bus, nullptr)) > 0) {
    }
    if (got < 0 || g->lost || sd_bus_flush(g->bus) < 0) {
        return -1;
    }
    *now = g->now;
    return 1;
}

bool Inhibited(void* state) {
    GnomeIdle* g = (GnomeIdle*)state;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int inhibited = 0;
    // Where no session manager runs (mutter alone), nothing inhibits.
    int got = sd_bus_call_method(g->bus, kSessionName, kSessionPath, kSessionName, "IsInhibited", &error, &reply,
                                 "u", kInhibitIdle);
    if (got < 0 || sd_bus_message_read(reply, "b", &inhibited) < 0) {
        inhibited = 0;
    }
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return inhibited != 0;
}

}  // namespace

const IdleSource kGnomeIdleSource = {"org.gnome.Mutter.IdleMonitor", Open, Descriptor, TimeoutMs, Read, Inhibited,
                                     Close};
