#include "linux/SessionLock.h"

#include <systemd/sd-bus.h>

namespace {

// logind answers at once; a bus that does not must not hold the watcher up for long.
const uint64_t kAnswerUs = 1000000;

}  // namespace

bool SessionLocked(void) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) {
        return false;
    }
    sd_bus_set_method_call_timeout(bus, kAnswerUs);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int locked = 0;
    // "auto" is the caller's session, or the user's display session for a caller in none.
    int got = sd_bus_get_property_trivial(bus, "org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
                                          "org.freedesktop.login1.Session", "LockedHint", &error, 'b', &locked);
    sd_bus_error_free(&error);
    sd_bus_flush_close_unref(bus);
    return got >= 0 && locked;
}
