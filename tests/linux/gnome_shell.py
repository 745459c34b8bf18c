#!/usr/bin/env python3
"""What tests/linux/gnome.sh asks of a running GNOME Shell over its session bus.

Reads one command a line on stdin and answers "ok" (or "error ...") on
stdout, so that one remote-desktop session serves a whole run:
  overview off        closes the overview (org.gnome.Shell OverviewActive)
  shot FILE           a screenshot of the whole stage into FILE
  click X Y           a real left click at X,Y (org.gnome.Mutter.RemoteDesktop)
The screenshot is answered only for a connection that owns the name
org.gnome.Screenshot, as GNOME's own screenshot tool does.
"""
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(name, path, interface, method, args=None, reply=None):
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 10000, None)


# Owned before any screenshot: the shell checks the caller's names.
owned = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
             "RequestName", GLib.Variant("(su)", ("org.gnome.Screenshot", 4)), "(u)").unpack()[0]
if owned not in (1, 4):
    print("error cannot own org.gnome.Screenshot", flush=True)
    sys.exit(1)

session = None
SESSION = "org.gnome.Mutter.RemoteDesktop.Session"


def remote_session():
    global session
    if session is None:
        session = call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                       "org.gnome.Mutter.RemoteDesktop", "CreateSession", None,
                       "(o)").unpack()[0]
        call("org.gnome.Mutter.RemoteDesktop", session, SESSION, "Start")
    return session


def pointer(method, args):
    call("org.gnome.Mutter.RemoteDesktop", remote_session(), SESSION, method, args)


def click(x, y):
    # No screen-cast stream for absolute motion: into the top left corner,
    # then relative steps (virtual devices have no acceleration).
    pointer("NotifyPointerMotionRelative", GLib.Variant("(dd)", (-20000.0, -20000.0)))
    pointer("NotifyPointerMotionRelative", GLib.Variant("(dd)", (float(x), float(y))))
    btn_left = 0x110
    pointer("NotifyPointerButton", GLib.Variant("(ib)", (btn_left, True)))
    pointer("NotifyPointerButton", GLib.Variant("(ib)", (btn_left, False)))


for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    try:
        if words[:2] == ["overview", "off"]:
            call("org.gnome.Shell", "/org/gnome/Shell", "org.freedesktop.DBus.Properties", "Set",
                 GLib.Variant("(ssv)", ("org.gnome.Shell", "OverviewActive",
                                        GLib.Variant("b", False))))
        elif words[0] == "shot":
            done, _ = call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                           "org.gnome.Shell.Screenshot", "Screenshot",
                           GLib.Variant("(bbs)", (False, False, words[1])), "(bs)").unpack()
            if not done:
                raise RuntimeError("the shell took no screenshot")
        elif words[0] == "click":
            click(int(words[1]), int(words[2]))
        else:
            raise RuntimeError("unknown command " + words[0])
        print("ok", flush=True)
    except Exception as e:  # told to the script, which fails the check
        print("error", str(e).replace("\n", " "), flush=True)
