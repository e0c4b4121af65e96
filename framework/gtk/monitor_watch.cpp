#include "monitor_watch.hpp"

#include <unordered_set>

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace framework {

namespace {

struct Watch {
  bool started = false;
  bool changed = true;
  Atom work_area = None, current_desktop = None, client_list = None, strut = None, strut_partial = None;
  std::unordered_set<Window> watched;  // windows of other programs asked for property changes
};

Watch& watch() {
  static Watch state;
  return state;
}

GdkFilterReturn on_x_event(GdkXEvent* native, GdkEvent*, gpointer) {
  const XEvent* event = static_cast<const XEvent*>(native);
  Watch& w = watch();
  if (event->type == PropertyNotify) {
    const Atom atom = event->xproperty.atom;
    if (atom == w.work_area || atom == w.current_desktop || atom == w.client_list || atom == w.strut ||
        atom == w.strut_partial)
      w.changed = true;
  } else if (event->type == DestroyNotify) {
    w.watched.erase(event->xdestroywindow.window);  // a recycled id is asked again
    w.changed = true;
  } else if (event->type == MapNotify || event->type == UnmapNotify || event->type == ReparentNotify) {
    // A bar that no window manager lists (i3's, awesome's) shows and goes as a child of the root,
    // or as a watched window inside its frame.
    w.changed = true;
  }
  return GDK_FILTER_CONTINUE;
}

void mark_changed(GdkScreen*, gpointer) { watch().changed = true; }

void start(GdkDisplay* display) {
  Watch& w = watch();
  w.started = true;
  GdkScreen* screen = gdk_display_get_default_screen(display);
  g_signal_connect(screen, "monitors-changed", G_CALLBACK(mark_changed), nullptr);
  g_signal_connect(screen, "size-changed", G_CALLBACK(mark_changed), nullptr);
  if (!GDK_IS_X11_DISPLAY(display)) return;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  w.work_area = XInternAtom(x, "_NET_WORKAREA", False);
  w.current_desktop = XInternAtom(x, "_NET_CURRENT_DESKTOP", False);
  w.client_list = XInternAtom(x, "_NET_CLIENT_LIST", False);
  w.strut = XInternAtom(x, "_NET_WM_STRUT", False);
  w.strut_partial = XInternAtom(x, "_NET_WM_STRUT_PARTIAL", False);
  // The root's properties are the window manager's, its children the top-level windows; add to
  // whatever GDK already selected there.
  Window root = DefaultRootWindow(x);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x, root, &attributes) != 0)
    XSelectInput(x, root, attributes.your_event_mask | PropertyChangeMask | SubstructureNotifyMask);
  gdk_window_add_filter(nullptr, on_x_event, nullptr);
}

}  // namespace

bool monitors_may_have_changed(GdkDisplay* display) {
  Watch& w = watch();
  if (!w.started) start(display);
  const bool changed = w.changed;
  w.changed = false;
  return changed;
}

bool own_window(GdkDisplay* display, unsigned long window) {
  GdkWindow* known = gdk_x11_window_lookup_for_display(display, window);
  return known != nullptr && gdk_window_get_window_type(known) != GDK_WINDOW_FOREIGN;
}

void watch_strut_window(GdkDisplay* display, unsigned long window) {
  if (!GDK_IS_X11_DISPLAY(display) || own_window(display, window)) return;
  if (!watch().watched.insert(window).second) return;
  // Property and destruction reports, added to what this connection asked of the window before.
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x, window, &attributes) == 0) return;
  XSelectInput(x, window, attributes.your_event_mask | PropertyChangeMask | StructureNotifyMask);
}

}  // namespace framework
