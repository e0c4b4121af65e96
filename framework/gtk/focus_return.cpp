/*
 * Hands the focus back when the window manager activates one of the application's windows that
 * does not take focus. A GDK filter follows the root's _NET_ACTIVE_WINDOW property and remembers
 * the last active window that is not the application's own. When one of its non-focusing windows
 * becomes active, the filter sends a pager-style activation request for that remembered window.
 * One heap FocusReturn, created on the first call and never freed, holds the core, the atom and
 * that window; it is read and updated only from the filter.
 */
#include "focus_return.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace framework {

namespace {

struct FocusReturn {
  AppCore* core = nullptr;
  Atom active = None;
  ::Window before = None;  // the last active window of another program
};

::Window active_window(Display* x, Atom active) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  ::Window window = None;
  // Reads at most one item of type WINDOW; a missing property, a failed read or any other format
  // leaves None.
  if (XGetWindowProperty(x, DefaultRootWindow(x), active, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &remaining, &data) == Success && data != nullptr) {
    if (format == 32 && count == 1) window = static_cast<::Window>(*reinterpret_cast<const unsigned long*>(data));
    XFree(data);
  }
  return window;
}

bool unfocused_window_of(AppCore& core, ::Window window) {
  for (auto& [id, entry] : core.windows) {
    // Only windows with takes_focus false count, and only once they have an X11 GDK window to
    // compare.
    GdkWindow* gdk_window = gtk_widget_get_window(entry->window);
    if (!entry->takes_focus && gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window) &&
        gdk_x11_window_get_xid(gdk_window) == window)
      return true;
  }
  return false;
}

GdkFilterReturn on_root_event(GdkXEvent* native, GdkEvent*, gpointer data) {
  const XEvent* event = static_cast<const XEvent*>(native);
  auto* watch = static_cast<FocusReturn*>(data);
  if (event->type != PropertyNotify || event->xproperty.atom != watch->active) return GDK_FILTER_CONTINUE;
  Display* x = event->xproperty.display;
  if (event->xproperty.window != DefaultRootWindow(x)) return GDK_FILTER_CONTINUE;
  const ::Window now = active_window(x, watch->active);
  if (now == None) return GDK_FILTER_CONTINUE;
  if (!unfocused_window_of(*watch->core, now)) {
    GdkDisplay* display = gdk_x11_lookup_xdisplay(x);
    GdkWindow* known = display != nullptr ? gdk_x11_window_lookup_for_display(display, now) : nullptr;
    // Only a window GDK does not know, or knows only as foreign, is remembered, so the
    // application's own focusable windows never become the one handed back to.
    if (known == nullptr || gdk_window_get_window_type(known) == GDK_WINDOW_FOREIGN) watch->before = now;
    return GDK_FILTER_CONTINUE;
  }
  if (watch->before == None) return GDK_FILTER_CONTINUE;
  // As a pager asks (EWMH source 2), which window managers honour whatever their focus rules.
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = watch->before;
  request.xclient.message_type = watch->active;
  request.xclient.format = 32;
  request.xclient.data.l[0] = 2;
  request.xclient.data.l[1] = static_cast<long>(event->xproperty.time);
  request.xclient.data.l[2] = static_cast<long>(now);
  GdkDisplay* display = gdk_x11_lookup_xdisplay(x);
  // The remembered window may have closed since; the trap swallows the X error this send would
  // raise.
  if (display != nullptr) gdk_x11_display_error_trap_push(display);
  XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  if (display != nullptr) gdk_x11_display_error_trap_pop_ignored(display);
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void return_focus_from_unfocused_windows(AppCore& core) {
  static FocusReturn* watch = nullptr;  // one application per process, for the life of the process
  if (watch != nullptr) return;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  watch = new FocusReturn{&core, XInternAtom(x, "_NET_ACTIVE_WINDOW", False), None};
  watch->before = active_window(x, watch->active);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x, DefaultRootWindow(x), &attributes) != 0)
    XSelectInput(x, DefaultRootWindow(x), attributes.your_event_mask | PropertyChangeMask);
  // A null window makes the filter see every event of the display, the root's included.
  gdk_window_add_filter(nullptr, on_root_event, watch);
}

}  // namespace framework
