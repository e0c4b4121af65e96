#pragma once
// Work areas of every monitor on X11, from the docked bars' struts.
#include <gdk/gdk.h>

namespace framework {

// A rectangle in physical (device) pixels of the X screen.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// GDK knows the work area of the primary monitor only (from _NET_WORKAREA); a bar docked on
// another monitor is seen through the struts the bars set (_NET_WM_STRUT_PARTIAL, or the older
// _NET_WM_STRUT). Returns the monitor's rectangle less every strut that overlaps it.
PixelRect strut_work_area(GdkDisplay* display, const PixelRect& monitor);

// The pure part: a monitor less the reserved bands of one strut (left, right, top, bottom, then
// the start/end pairs of each side as _NET_WM_STRUT_PARTIAL lists them) on a screen of that size.
PixelRect trim_by_strut(const PixelRect& area, const long strut[12], int screen_width, int screen_height);

}  // namespace framework
