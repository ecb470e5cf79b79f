#!/usr/bin/python3
# Keeps only the first of mutter's monitors (its display configuration on the session bus,
# applied for now, not stored): the others' outputs go away as unplugged ones do.
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
config = Gio.DBusProxy.new_sync(bus, 0, None, "org.gnome.Mutter.DisplayConfig",
                                "/org/gnome/Mutter/DisplayConfig", "org.gnome.Mutter.DisplayConfig", None)
serial, monitors, _, _ = config.call_sync("GetCurrentState", None, 0, -1, None).unpack()
(connector, _, _, _), modes, _ = monitors[0]
mode = [m[0] for m in modes if m[6].get("is-current")][0]
logical = [(0, 0, 1.0, 0, True, [(connector, mode, {})])]
config.call_sync("ApplyMonitorsConfig", GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})", (serial, 1, logical, {})),
                 0, -1, None)
sys.exit(0)
