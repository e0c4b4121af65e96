#include "work_area.hpp"

#include <algorithm>
#include <unordered_set>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include "monitor_watch.hpp"

namespace framework {

namespace {

bool overlaps(int a_start, int a_end, int b_start, int b_end) { return a_start < b_end && b_start < a_end; }

// Reads a CARDINAL list property; returns the number of values read (at most `capacity`).
int read_cardinals(Display* display, ::Window window, Atom property, long* out, int capacity) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, capacity, False, XA_CARDINAL, &type, &format, &count,
                         &remaining, &data) != Success || data == nullptr) {
    return 0;
  }
  int read = 0;
  if (type == XA_CARDINAL && format == 32) {
    const long* values = reinterpret_cast<const long*>(data);  // format 32 arrives as longs
    read = static_cast<int>(std::min<unsigned long>(count, capacity));
    std::copy(values, values + read, out);
  }
  XFree(data);
  return read;
}

struct StrutReader {
  GdkDisplay* display;
  Display* x;
  Atom partial, plain;
  int screen_width, screen_height;

  // The window's strut, _NET_WM_STRUT_PARTIAL or else _NET_WM_STRUT (whole edges).
  void read(StrutWindow& window) const {
    long* strut = window.strut.data();
    int read = partial != None ? read_cardinals(x, window.id, partial, strut, 12) : 0;
    if (read < 12 && plain != None && read_cardinals(x, window.id, plain, strut, 4) == 4) {
      strut[4] = strut[6] = 0, strut[5] = strut[7] = screen_height;
      strut[8] = strut[10] = 0, strut[9] = strut[11] = screen_width;
      read = 12;
    }
    window.has_strut = read == 12;
  }

  // A window of another program, watched from now on; false when it is gone or not ours to read.
  bool look_at(StrutWindow& window) const {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x, window.id, &attributes) == 0) return false;
    window.viewable = attributes.map_state == IsViewable;
    watch_strut_window(display, window.id);
    if (window.viewable) read(window);
    return true;
  }

  std::vector<unsigned long> children_of(unsigned long parent) const {
    ::Window root = None, up = None, *children = nullptr;
    unsigned int count = 0;
    std::vector<unsigned long> ids;
    if (XQueryTree(x, parent, &root, &up, &children, &count) != 0 && children != nullptr) {
      ids.assign(children, children + count);
      XFree(children);
    }
    return ids;
  }
};

}  // namespace

std::vector<Strut> struts_that_count(const std::vector<StrutWindow>& clients, const std::vector<TopLevel>& tops) {
  std::vector<Strut> struts;
  std::unordered_set<unsigned long> counted;
  auto take = [&](const StrutWindow& window) {
    if (window.has_strut && counted.insert(window.id).second) struts.push_back(window.strut);
  };
  for (const StrutWindow& client : clients) take(client);
  for (const TopLevel& top : tops) {
    if (!top.window.viewable) continue;
    take(top.window);
    for (const StrutWindow& child : top.children)
      if (child.viewable) take(child);
  }
  return struts;
}

std::vector<Strut> read_struts(GdkDisplay* display) {
  if (!GDK_IS_X11_DISPLAY(display)) return {};
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const ::Window root = DefaultRootWindow(x);
  const StrutReader reader{display, x, XInternAtom(x, "_NET_WM_STRUT_PARTIAL", True),
                           XInternAtom(x, "_NET_WM_STRUT", True), DisplayWidth(x, DefaultScreen(x)),
                           DisplayHeight(x, DefaultScreen(x))};
  auto ours = [display](unsigned long id) { return own_window(display, id); };

  gdk_x11_display_error_trap_push(display);  // a window may vanish while we read it
  std::vector<StrutWindow> clients;
  const Atom client_list = XInternAtom(x, "_NET_CLIENT_LIST", True);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (client_list != None &&
      XGetWindowProperty(x, root, client_list, 0, 4096, False, XA_WINDOW, &type, &format, &count, &remaining,
                         &data) == Success && data != nullptr) {
    const ::Window* ids = reinterpret_cast<const ::Window*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      if (ours(ids[i])) continue;
      StrutWindow client;
      client.id = ids[i];
      watch_strut_window(display, client.id);
      reader.read(client);  // as the window manager lists it, mapped or not
      clients.push_back(client);
    }
    XFree(data);
  }

  // A window manager that publishes a work area lists the bars it frames among its clients; one
  // that publishes none may frame a bar it does not list (i3): there the frames are looked into,
  // and a child that holds a strut is watched from then on.
  const Atom work_area = XInternAtom(x, "_NET_WORKAREA", True);
  long published[4] = {};
  const bool into_frames = work_area == None || read_cardinals(x, root, work_area, published, 4) < 4;
  std::vector<TopLevel> tops;
  for (unsigned long id : reader.children_of(root)) {
    if (ours(id)) continue;
    TopLevel top;
    top.window.id = id;
    if (!reader.look_at(top.window) || !top.window.viewable) continue;
    if (!top.window.has_strut && into_frames) {
      for (unsigned long child_id : reader.children_of(id)) {
        StrutWindow child;
        child.id = child_id;
        if (ours(child_id)) continue;
        reader.read(child);
        if (!child.has_strut) continue;
        if (reader.look_at(child)) top.children.push_back(child);
      }
    }
    tops.push_back(std::move(top));
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  return struts_that_count(clients, tops);
}

PixelRect trim_by_strut(const PixelRect& area, const long strut[12], int screen_width, int screen_height) {
  int left = area.x, top = area.y, right = area.x + area.width, bottom = area.y + area.height;
  // Left band: x < strut[0], rows strut[4]..strut[5].
  if (strut[0] > 0 && overlaps(top, bottom, strut[4], strut[5] + 1)) left = std::max(left, static_cast<int>(strut[0]));
  if (strut[1] > 0 && overlaps(top, bottom, strut[6], strut[7] + 1))
    right = std::min(right, screen_width - static_cast<int>(strut[1]));
  if (strut[2] > 0 && overlaps(left, right, strut[8], strut[9] + 1)) top = std::max(top, static_cast<int>(strut[2]));
  if (strut[3] > 0 && overlaps(left, right, strut[10], strut[11] + 1))
    bottom = std::min(bottom, screen_height - static_cast<int>(strut[3]));
  // A band that would swallow the monitor leaves it alone: such a strut belongs elsewhere.
  if (right <= left || bottom <= top) return area;
  return PixelRect{left, top, right - left, bottom - top};
}

PixelRect strut_work_area(GdkDisplay* display, const std::vector<Strut>& struts, const PixelRect& monitor) {
  if (!GDK_IS_X11_DISPLAY(display)) return monitor;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  const int screen_width = DisplayWidth(x, DefaultScreen(x));
  const int screen_height = DisplayHeight(x, DefaultScreen(x));
  PixelRect area = monitor;
  for (const Strut& strut : struts) area = trim_by_strut(area, strut.data(), screen_width, screen_height);
  return area;
}

}  // namespace framework
