#include "work_area.hpp"

#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

#include "monitor_watch.hpp"

namespace framework {

namespace {

bool overlaps(int a_start, int a_end, int b_start, int b_end) { return a_start < b_end && b_start < a_end; }

// Reads a CARDINAL list property; returns the number of values read (at most `capacity`).
int read_cardinals(Display* display, Window window, Atom property, long* out, int capacity) {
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

}  // namespace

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

PixelRect strut_work_area(GdkDisplay* display, const PixelRect& monitor) {
  if (!GDK_IS_X11_DISPLAY(display)) return monitor;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  Window root = DefaultRootWindow(x);
  const int screen_width = DisplayWidth(x, DefaultScreen(x));
  const int screen_height = DisplayHeight(x, DefaultScreen(x));
  const Atom client_list = XInternAtom(x, "_NET_CLIENT_LIST", True);
  const Atom strut_partial = XInternAtom(x, "_NET_WM_STRUT_PARTIAL", True);
  const Atom strut_plain = XInternAtom(x, "_NET_WM_STRUT", True);
  if (client_list == None) return monitor;

  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  gdk_x11_display_error_trap_push(display);  // a client may vanish while we read it
  PixelRect area = monitor;
  if (XGetWindowProperty(x, root, client_list, 0, 4096, False, XA_WINDOW, &type, &format, &count, &remaining,
                         &data) == Success && data != nullptr) {
    const Window* clients = reinterpret_cast<const Window*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      watch_client_struts(display, clients[i]);
      long strut[12] = {};
      int read = strut_partial != None ? read_cardinals(x, clients[i], strut_partial, strut, 12) : 0;
      if (read < 12 && strut_plain != None && read_cardinals(x, clients[i], strut_plain, strut, 4) == 4) {
        // The older form reserves whole edges.
        strut[4] = strut[6] = 0, strut[5] = strut[7] = screen_height;
        strut[8] = strut[10] = 0, strut[9] = strut[11] = screen_width;
        read = 12;
      }
      if (read == 12) area = trim_by_strut(area, strut, screen_width, screen_height);
    }
    XFree(data);
  }
  gdk_x11_display_error_trap_pop_ignored(display);
  return area;
}

}  // namespace framework
