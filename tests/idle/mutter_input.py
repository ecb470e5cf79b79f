#!/usr/bin/python3
"""Keys for headless mutter through its remote desktop interface, over one session-bus
connection kept open (a remote desktop session ends with the connection that made it).

Reads lines on stdin: "key" presses and releases X; says "ok" on stdout after each, and
"ready" once the session runs. The session's first key only creates the seat's keyboard
(a client sees it in wl_keyboard.enter's keys, not as a press), so one is sent at once.
"""
import sys
import time

from gi.repository import Gio, GLib

NAME = "org.gnome.Mutter.RemoteDesktop"
KEYSYM_X = 0x78


def call(bus, path, interface, method, args=None, reply=None):
    return bus.call_sync(NAME, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 5000, None)


def key(bus, session):
    for pressed in (True, False):
        call(bus, session, NAME + ".Session", "NotifyKeyboardKeysym",
             GLib.Variant("(ub)", (KEYSYM_X, pressed)))


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    # mutter takes its names on the bus a little after its Wayland socket appears.
    for _ in range(50):
        try:
            session = call(bus, "/org/gnome/Mutter/RemoteDesktop", NAME, "CreateSession",
                           reply="(o)").unpack()[0]
            break
        except GLib.Error:
            time.sleep(0.1)
    else:
        sys.exit(1)
    call(bus, session, NAME + ".Session", "Start")
    key(bus, session)
    print("ready", flush=True)
    for line in sys.stdin:
        if line.strip() == "key":
            key(bus, session)
            print("ok", flush=True)
    call(bus, session, NAME + ".Session", "Stop")


if __name__ == "__main__":
    main()
