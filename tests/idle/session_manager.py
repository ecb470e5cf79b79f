#!/usr/bin/python3
"""A stand-in for GNOME's session manager on the session bus, for the idle watcher's tests:
org.gnome.SessionManager's IsInhibited(flags) says an inhibitor keeps the session from
going idle (flag 8) until "uninhibit" comes on stdin. Says "ready" once it owns the name,
"ok" after each line.
"""
import sys

from gi.repository import Gio, GLib

NAME = "org.gnome.SessionManager"
INHIBIT_IDLE = 8
XML = """<node><interface name="org.gnome.SessionManager">
  <method name="IsInhibited"><arg type="u" direction="in"/><arg type="b" direction="out"/></method>
</interface></node>"""

inhibited = True


def on_call(connection, sender, path, interface, method, args, invocation):
    (flags,) = args.unpack()
    invocation.return_value(GLib.Variant("(b)", (inhibited and bool(flags & INHIBIT_IDLE),)))


def on_line(source, condition):
    global inhibited
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    if line.strip() == "uninhibit":
        inhibited = False
    print("ok", flush=True)
    return True


def on_name(connection, name):
    print("ready", flush=True)


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.register_object("/org/gnome/SessionManager", Gio.DBusNodeInfo.new_for_xml(XML).interfaces[0],
                    on_call, None, None)
Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, on_name, None)
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_line)
loop = GLib.MainLoop()
loop.run()
