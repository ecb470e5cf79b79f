#!/usr/bin/python3
"""Stand-ins for the session's services on a bus of the test's own, for the idle watcher's
tests:
  stand_in.py session-manager   org.gnome.SessionManager on the session bus: IsInhibited
                                says an inhibitor keeps the session from going idle
                                (flag 8)
  stand_in.py logind            org.freedesktop.login1 on the system bus: the session
                                "auto" says LockedHint true
until "release" comes on stdin (no inhibitor, not locked). Says "ready" once it owns the
name, "ok" after each line.
"""
import sys

from gi.repository import Gio, GLib

SERVICES = {
    "session-manager": (Gio.BusType.SESSION, "org.gnome.SessionManager", "/org/gnome/SessionManager",
                        """<node><interface name="org.gnome.SessionManager">
  <method name="IsInhibited"><arg type="u" direction="in"/><arg type="b" direction="out"/></method>
</interface></node>"""),
    "logind": (Gio.BusType.SYSTEM, "org.freedesktop.login1", "/org/freedesktop/login1/session/auto",
               """<node><interface name="org.freedesktop.login1.Session">
  <property name="LockedHint" type="b" access="read"/>
</interface></node>"""),
}
INHIBIT_IDLE = 8

held = True


def on_call(connection, sender, path, interface, method, args, invocation):
    (flags,) = args.unpack()
    invocation.return_value(GLib.Variant("(b)", (held and bool(flags & INHIBIT_IDLE),)))


def on_get(connection, sender, path, interface, name):
    return GLib.Variant("b", held)


def on_line(source, condition):
    global held
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    if line.strip() == "release":
        held = False
    print("ok", flush=True)
    return True


def on_name(connection, name):
    print("ready", flush=True)


kind, name, path, xml = SERVICES[sys.argv[1]]
bus = Gio.bus_get_sync(kind, None)
bus.register_object(path, Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0], on_call, on_get, None)
Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE, on_name, None)
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
loop = GLib.MainLoop()
loop.run()
