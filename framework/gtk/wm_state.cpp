#include "wm_state.hpp"

#include <algorithm>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

namespace framework {

Taken taken_from(const WantedShown& wanted, const ShownState& state) {
  Taken taken;
  taken.shown = !state.shown;
  taken.above = wanted.above && !state.above;
  taken.sticky = wanted.sticky && !state.sticky;
  taken.skip_taskbar = wanted.skip_taskbar && !state.skip_taskbar;
  taken.skip_pager = wanted.skip_taskbar && !state.skip_pager;
  taken.border = wanted.borderless && !state.borderless;
  return taken;
}

namespace {
// The checks come once a second, a little early or late: a check a wait after the ask is due.
constexpr std::chrono::steady_clock::duration tick_slack = std::chrono::milliseconds(50);
}  // namespace

bool RestorePacing::ask_now(Clock::time_point now) {
  using std::chrono::seconds;
  constexpr Clock::duration first_wait = seconds(1), longest_wait = seconds(64), calm = seconds(60);
  whole_since_.reset();  // something is taken: the window is no longer whole
  if (asked_ && now - last_ + tick_slack < wait_) return false;
  wait_ = !asked_ || now - last_ > wait_ + calm ? first_wait : std::min<Clock::duration>(wait_ * 2, longest_wait);
  asked_ = true;
  last_ = now;
  return true;
}

void RestorePacing::settled(Clock::time_point now) {
  constexpr Clock::duration held = std::chrono::seconds(2);
  if (!asked_) return;
  if (!whole_since_) whole_since_ = now;
  else if (now - *whole_since_ + tick_slack >= held) asked_ = false;
}

namespace {

// The 32-bit items of a property (atoms, cardinals), empty when it is missing or of another form.
std::vector<unsigned long> read_items(Display* x, ::Window window, const char* name, Atom type) {
  std::vector<unsigned long> items;
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 1024, False, type, &actual, &format, &count,
                         &remaining, &data) == Success && data != nullptr) {
    if (format == 32) {
      const unsigned long* values = reinterpret_cast<const unsigned long*>(data);  // format 32 arrives as longs
      items.assign(values, values + count);
    }
    XFree(data);
  }
  return items;
}

bool has(const std::vector<unsigned long>& items, unsigned long item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

bool supports(GdkWindow* window, const char* hint) {
  return gdk_x11_screen_supports_net_wm_hint(gdk_window_get_screen(window), gdk_atom_intern_static_string(hint));
}

GdkWindow* x11_window_of(GtkWidget* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  return gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window) ? gdk_window : nullptr;
}

// The window's top-level window: itself, or the window manager's frame round it.
::Window top_level_of(Display* x, ::Window window) {
  ::Window current = window;
  for (int depth = 0; depth < 8; ++depth) {
    ::Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x, current, &root, &parent, &children, &count) == 0) break;
    if (children != nullptr) XFree(children);
    if (parent == None || parent == root) break;
    current = parent;
  }
  return current;
}

bool full_screen(Display* x, ::Window window) {
  return has(read_items(x, window, "_NET_WM_STATE", XA_ATOM), XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False));
}

// A window the window manager manages: it has a WM_STATE. Menus and tooltips have none.
bool managed(Display* x, ::Window window) {
  return !read_items(x, window, "WM_STATE", XInternAtom(x, "WM_STATE", False)).empty();
}

// Where the window manager keeps no window above others on request (i3), whether a shown managed
// window of another program, other than a full-screen one, is stacked above the window's top-level
// window (itself, or the frame that holds it). The frames may be override-redirect windows (i3's):
// what counts is the client that a frame holds.
bool stacked_under_another(GdkDisplay* display, Display* x, ::Window top) {
  ::Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0 || children == nullptr) return false;
  bool under = false;
  bool above_top = false;  // the children come bottom first
  for (unsigned int i = 0; i < count && !under; ++i) {
    if (children[i] == top) { above_top = true; continue; }
    if (!above_top) continue;
    GdkWindow* known = gdk_x11_window_lookup_for_display(display, children[i]);
    if (known != nullptr && gdk_window_get_window_type(known) != GDK_WINDOW_FOREIGN) continue;  // ours
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, children[i], &attributes) == 0 || attributes.map_state != IsViewable ||
        attributes.c_class != InputOutput)
      continue;
    ::Window client = managed(x, children[i]) ? children[i] : None;
    ::Window* inner = nullptr;
    unsigned int inner_count = 0;
    if (client == None && XQueryTree(x, children[i], &root, &parent, &inner, &inner_count) != 0 && inner != nullptr) {
      for (unsigned int j = 0; j < inner_count && client == None; ++j)
        if (managed(x, inner[j])) client = inner[j];
      XFree(inner);
    }
    under = client != None && !full_screen(x, client);
  }
  XFree(children);
  return under;
}

}  // namespace

ShownState read_shown_state(GtkWidget* window) {
  ShownState state;
  GdkWindow* gdk_window = x11_window_of(window);
  if (gdk_window == nullptr) return state;
  GdkDisplay* display = gdk_window_get_display(gdk_window);
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const ::Window xid = gdk_x11_window_get_xid(gdk_window);
  gdk_x11_display_error_trap_push(display);

  // Viewable: mapped, and so is every window up to the root (a frame the window manager unmapped
  // hides its client). The border: of the window and of the top-level window that holds it.
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x, xid, &attributes) != 0) {
    state.shown = attributes.map_state == IsViewable;
    state.borderless = attributes.border_width == 0;
  }
  const ::Window top = top_level_of(x, xid);
  if (top != xid && XGetWindowAttributes(x, top, &attributes) != 0 && attributes.border_width != 0)
    state.borderless = false;

  const Atom wm_state = XInternAtom(x, "WM_STATE", False);
  const std::vector<unsigned long> icccm = read_items(x, xid, "WM_STATE", wm_state);
  if (!icccm.empty() && icccm[0] == IconicState) state.shown = false;

  const std::vector<unsigned long> net = read_items(x, xid, "_NET_WM_STATE", XA_ATOM);
  auto in_state = [&](const char* name) { return has(net, XInternAtom(x, name, False)); };
  if (supports(gdk_window, "_NET_WM_STATE_HIDDEN") && in_state("_NET_WM_STATE_HIDDEN")) state.shown = false;
  if (supports(gdk_window, "_NET_WM_STATE_ABOVE")) state.above = in_state("_NET_WM_STATE_ABOVE");
  else if (state.shown) state.above = !stacked_under_another(display, x, top);
  if (supports(gdk_window, "_NET_WM_STATE_SKIP_TASKBAR")) state.skip_taskbar = in_state("_NET_WM_STATE_SKIP_TASKBAR");
  if (supports(gdk_window, "_NET_WM_STATE_SKIP_PAGER")) state.skip_pager = in_state("_NET_WM_STATE_SKIP_PAGER");
  const bool sticky_state = supports(gdk_window, "_NET_WM_STATE_STICKY");
  const bool desktops = supports(gdk_window, "_NET_WM_DESKTOP");
  if (sticky_state || desktops) {
    const std::vector<unsigned long> desktop = read_items(x, xid, "_NET_WM_DESKTOP", XA_CARDINAL);
    state.sticky = (sticky_state && in_state("_NET_WM_STATE_STICKY")) ||
                   (desktops && !desktop.empty() && (desktop[0] & 0xFFFFFFFFul) == 0xFFFFFFFFul);  // as Xlib widens it
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  return state;
}

void ask_again(GtkWidget* window, const Taken& taken) {
  GdkWindow* gdk_window = x11_window_of(window);
  if (gdk_window == nullptr) return;
  // The states first: a window no longer on every workspace may be hidden only because another
  // workspace is shown, and asking to map it there could take the user to its workspace.
  Display* x = GDK_WINDOW_XDISPLAY(gdk_window);
  const ::Window xid = gdk_x11_window_get_xid(gdk_window);
  if (taken.above && supports(gdk_window, "_NET_WM_STATE_ABOVE")) {
    gdk_window_set_keep_above(gdk_window, TRUE);
  } else if (taken.above) {
    // The window manager's frame raised: i3 passes on a restacking of a window that is not its
    // client (a request on the client itself it takes as a wish to be focused, or ignores).
    gdk_x11_display_error_trap_push(gdk_window_get_display(gdk_window));
    XRaiseWindow(x, top_level_of(x, xid));
    gdk_x11_display_error_trap_pop_ignored(gdk_window_get_display(gdk_window));
  }
  if (taken.sticky) gdk_window_stick(gdk_window);
  if (taken.skip_taskbar) gdk_window_set_skip_taskbar_hint(gdk_window, TRUE);
  if (taken.skip_pager) gdk_window_set_skip_pager_hint(gdk_window, TRUE);
  if (taken.border) {
    XWindowChanges changes{};
    changes.border_width = 0;
    XConfigureWindow(x, xid, CWBorderWidth, &changes);
  }
  // Mapping an unmapped or minimized window asks the window manager to show it (ICCCM 4.1.4),
  // without raising or activating it as _NET_ACTIVE_WINDOW would.
  if (taken.shown && !taken.sticky) gdk_window_show_unraised(gdk_window);
}

bool desktop_shown(GdkDisplay* display) {
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) return false;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const ::Window root = DefaultRootWindow(x);
  gdk_x11_display_error_trap_push(display);
  const std::vector<unsigned long> showing = read_items(x, root, "_NET_SHOWING_DESKTOP", XA_CARDINAL);
  bool shown = !showing.empty() && showing[0] != 0;
  // The mode is over once the user has a window back, though some window managers (icewm) leave
  // the flag set when a window is activated: a shown window of the taskbar's, not a bar or the
  // desktop itself, ends it.
  if (shown) {
    const Atom dock = XInternAtom(x, "_NET_WM_WINDOW_TYPE_DOCK", False);
    const Atom desktop = XInternAtom(x, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    const Atom skip_taskbar = XInternAtom(x, "_NET_WM_STATE_SKIP_TASKBAR", False);
    for (unsigned long client : read_items(x, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
      GdkWindow* known = gdk_x11_window_lookup_for_display(display, client);
      if (known != nullptr && gdk_window_get_window_type(known) != GDK_WINDOW_FOREIGN) continue;  // ours
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(x, client, &attributes) == 0 || attributes.map_state != IsViewable) continue;
      const std::vector<unsigned long> types = read_items(x, client, "_NET_WM_WINDOW_TYPE", XA_ATOM);
      if (has(types, dock) || has(types, desktop)) continue;
      if (has(read_items(x, client, "_NET_WM_STATE", XA_ATOM), skip_taskbar)) continue;
      shown = false;
      break;
    }
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  return shown;
}

void drop_take_focus(GtkWidget* window) {
  GdkWindow* gdk_window = x11_window_of(window);
  if (gdk_window == nullptr) return;
  Display* x = GDK_WINDOW_XDISPLAY(gdk_window);
  const ::Window xid = gdk_x11_window_get_xid(gdk_window);
  const Atom take_focus = XInternAtom(x, "WM_TAKE_FOCUS", False);
  Atom* protocols = nullptr;
  int count = 0;
  if (XGetWMProtocols(x, xid, &protocols, &count) == 0) return;
  std::vector<Atom> kept;
  for (int i = 0; i < count; ++i)
    if (protocols[i] != take_focus) kept.push_back(protocols[i]);
  if (protocols != nullptr) XFree(protocols);
  if (static_cast<int>(kept.size()) != count) XSetWMProtocols(x, xid, kept.data(), static_cast<int>(kept.size()));
}

}  // namespace framework
