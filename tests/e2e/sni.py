#!/usr/bin/python3
"""A StatusNotifier watcher for the desktop tests, and a client that reads and clicks its items.

  sni.py watch LOG            owns org.kde.StatusNotifierWatcher; writes "item SERVICE PATH" per item
  sni.py props SERVICE PATH   prints the item's Title, Status and IconName, one "key=value" a line
  sni.py click SERVICE PATH LABEL
                              sends "clicked" to the menu entry with that label (dbusmenu)
"""
import sys

from gi.repository import Gio, GLib

WATCHER_XML = """
<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>"""


def watch(log_path):
    items = []
    node = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
    loop = GLib.MainLoop()

    def on_call(connection, sender, path, interface, method, params, invocation):
        if method == "RegisterStatusNotifierItem":
            (name,) = params.unpack()
            service, item_path = (sender, name) if name.startswith("/") else (name, "/StatusNotifierItem")
            items.append(f"{service}{item_path}")
            with open(log_path, "a") as log:
                log.write(f"item {service} {item_path}\n")
            connection.emit_signal(None, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                   "StatusNotifierItemRegistered", GLib.Variant("(s)", (items[-1],)))
        invocation.return_value(None)

    def on_get(connection, sender, path, interface, prop):
        return {"RegisteredStatusNotifierItems": GLib.Variant("as", items),
                "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
                "ProtocolVersion": GLib.Variant("i", 0)}[prop]

    def on_bus(connection, name):
        connection.register_object("/StatusNotifierWatcher", node.interfaces[0], on_call, on_get, None)

    def on_name(connection, name):
        with open(log_path, "a") as log:
            log.write("watching\n")

    Gio.bus_own_name(Gio.BusType.SESSION, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                     on_bus, on_name, lambda *_: loop.quit())
    loop.run()


def bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def get_property(service, path, interface, name):
    reply = bus().call_sync(service, path, "org.freedesktop.DBus.Properties", "Get",
                            GLib.Variant("(ss)", (interface, name)), None, Gio.DBusCallFlags.NONE, 5000, None)
    return reply.unpack()[0]


def props(service, path):
    for name in ("Title", "Status", "IconName"):
        print(f"{name}={get_property(service, path, 'org.kde.StatusNotifierItem', name)}")


def find_entry(layout, label):
    entry_id, properties, children = layout
    if properties.get("label") == label:
        return entry_id
    for child in children:
        found = find_entry(child, label)
        if found is not None:
            return found
    return None


def click(service, path, label):
    menu = get_property(service, path, "org.kde.StatusNotifierItem", "Menu")
    reply = bus().call_sync(service, menu, "com.canonical.dbusmenu", "GetLayout",
                            GLib.Variant("(iias)", (0, -1, [])), None, Gio.DBusCallFlags.NONE, 5000, None)
    entry = find_entry(reply.unpack()[1], label)
    if entry is None:
        sys.exit(f"no menu entry labelled {label!r}")
    bus().call_sync(service, menu, "com.canonical.dbusmenu", "Event",
                    GLib.Variant("(isvu)", (entry, "clicked", GLib.Variant("i", 0), 0)), None,
                    Gio.DBusCallFlags.NONE, 5000, None)


if __name__ == "__main__":
    command, args = sys.argv[1], sys.argv[2:]
    {"watch": watch, "props": props, "click": click}[command](*args)
