#!/usr/bin/python3
"""A StatusNotifier watcher on the session bus that stands in for a panel in tests.

It owns org.kde.StatusNotifierWatcher, waits for a tray item to register and then follows
commands given one per line on standard input, answering one JSON line each:
  menu            -> {"menu": [{"id": n, "label": ..., "type": ..., "toggle": ..., "checked": ...}, ...]}
  click <label>   -> {"clicked": <label>}  (sends the entry a "clicked" event)
  quit
On registration it prints {"registered": {"id": ..., "title": ...}}.
With --refuse-first it answers the first registration with an error, as a panel that is not
ready yet does, and prints {"refused": <service>}.
"""
import json
import sys

from gi.repository import Gio, GLib

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>
"""

bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
items = []  # (bus name, object path)
refusals_left = 1 if "--refuse-first" in sys.argv[1:] else 0


def say(value):
    print(json.dumps(value), flush=True)


def item_property(name, path, prop):
    reply = bus.call_sync(name, path, "org.freedesktop.DBus.Properties", "Get",
                          GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", prop)),
                          GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def menu_entries():
    name, path = items[-1]
    menu_path = item_property(name, path, "Menu")
    reply = bus.call_sync(name, menu_path, "com.canonical.dbusmenu", "GetLayout",
                          GLib.Variant("(iias)", (0, -1, [])), None, Gio.DBusCallFlags.NONE, 5000, None)
    _, (_, _, children) = reply.unpack()
    entries = []
    for child in children:
        child_id, props, _ = child
        entries.append({
            "id": child_id,
            "label": props.get("label", ""),
            "type": props.get("type", "standard"),
            "toggle": props.get("toggle-type", ""),
            "checked": props.get("toggle-state", 0) == 1,
            "enabled": props.get("enabled", True),
        })
    return name, menu_path, entries


def click(label):
    name, menu_path, entries = menu_entries()
    for entry in entries:
        if entry["label"] == label:
            bus.call_sync(name, menu_path, "com.canonical.dbusmenu", "Event",
                          GLib.Variant("(isvu)", (entry["id"], "clicked", GLib.Variant("s", ""), 0)),
                          None, Gio.DBusCallFlags.NONE, 5000, None)
            return True
    return False


def on_call(connection, sender, path, interface, method, params, invocation):
    global refusals_left
    if method == "RegisterStatusNotifierItem" and refusals_left > 0:
        refusals_left -= 1
        invocation.return_dbus_error("org.kde.StatusNotifierWatcher.Error.NotReady", "not ready")
        say({"refused": params.unpack()[0]})
    elif method == "RegisterStatusNotifierItem":
        service = params.unpack()[0]
        item_path = service if service.startswith("/") else "/StatusNotifierItem"
        items.append((sender, item_path))
        invocation.return_value(None)
        say({"registered": {"id": item_property(sender, item_path, "Id"),
                            "title": item_property(sender, item_path, "Title")}})
    else:
        invocation.return_value(None)


def on_get(connection, sender, path, interface, prop):
    if prop == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", [n + p for n, p in items])
    if prop == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def on_line(channel, condition):
    line = sys.stdin.readline()
    if not line or line.strip() == "quit":
        loop.quit()
        return False
    command, _, argument = line.strip().partition(" ")
    try:
        if command == "menu":
            say({"menu": menu_entries()[2]})
        elif command == "click":
            say({"clicked": argument} if click(argument) else {"error": "no entry " + argument})
        else:
            say({"error": "unknown command " + command})
    except GLib.Error as error:
        say({"error": error.message})
    return True


node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
bus.register_object("/StatusNotifierWatcher", node.interfaces[0], on_call, on_get, None)
Gio.bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                               lambda *_: say({"watching": True}), None)
loop = GLib.MainLoop()
GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT, GLib.IO_IN | GLib.IO_HUP,
                  on_line)
loop.run()
