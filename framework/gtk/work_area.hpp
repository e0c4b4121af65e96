#pragma once
// Work areas of every monitor on X11, from the docked bars' struts.
#include <array>
#include <vector>

#include <gdk/gdk.h>

namespace framework {

// A rectangle in physical (device) pixels of the X screen.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// One bar's reservation, as _NET_WM_STRUT_PARTIAL lists it (left, right, top, bottom, then the
// start/end pairs of each side); the older _NET_WM_STRUT gives whole edges.
using Strut = std::array<long, 12>;

// A window as the strut search sees it: its own strut, if any, and whether it is shown.
struct StrutWindow {
  unsigned long id = 0;  // an X window id
  bool viewable = false;
  bool has_strut = false;
  Strut strut{};
};
// A child of the root window with the children that it holds (a window manager's frame holds its
// client; a bar that no window manager frames holds none that matter).
struct TopLevel {
  StrutWindow window;
  std::vector<StrutWindow> children;
};

// The struts that count (pure): of the window manager's clients (_NET_CLIENT_LIST, which lists
// docked bars on most window managers), and of every shown window among the root's children and
// their children (i3's bar and awesome's wibar, which are nobody's clients). Each window counts once.
std::vector<Strut> struts_that_count(const std::vector<StrutWindow>& clients, const std::vector<TopLevel>& tops);

// Reads those windows from the X server, asking each window read to report changes of its struts
// and of its map state (monitor_watch.hpp).
std::vector<Strut> read_struts(GdkDisplay* display);

// GDK knows the work area of the primary monitor only (from _NET_WORKAREA), and none at all where
// the window manager publishes none (i3, awesome); a bar is seen through its strut. Returns the
// monitor's rectangle less every strut that overlaps it.
PixelRect strut_work_area(GdkDisplay* display, const std::vector<Strut>& struts, const PixelRect& monitor);

// The pure part: a monitor less the reserved bands of one strut on a screen of that size.
PixelRect trim_by_strut(const PixelRect& area, const long strut[12], int screen_width, int screen_height);

}  // namespace framework
