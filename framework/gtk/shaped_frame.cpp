#include "shaped_frame.hpp"

#include <algorithm>
#include <cstddef>

#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace framework {

static_assert(sizeof(ShapeRect) == sizeof(XRectangle) && offsetof(ShapeRect, width) == offsetof(XRectangle, width) &&
              offsetof(ShapeRect, height) == offsetof(XRectangle, height));

namespace {

// Rectangles in one shape request: 128 KiB of them, well within a request's length.
constexpr std::size_t max_request_rectangles = 16384;

GdkWindow* x11_window_of(GtkWidget* window) {
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  return gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window) ? gdk_window : nullptr;
}

// The last shape change of a drawn frame: the X server exposes every area a shape adds, though the
// frame's pixels reach it right after the change, when GTK copies its paint buffer to the window.
// Drawing such an area again would cost a second pass over the frame's box for nothing. The
// exposure is known by its serial, the change's own request: a server that keeps the window's
// contents sends it while handling that request; one that does not sends it later, and it is
// drawn as any other.
struct OwnShapeChange {
  unsigned long first_serial = 1, last_serial = 0;  // the change's X requests; none yet
  PixelArea painted;                               // physical pixels the frame drew

  bool exposed(const XExposeEvent& e) const {
    return e.serial >= first_serial && e.serial <= last_serial && e.x >= painted.x && e.y >= painted.y &&
           e.x + e.width <= painted.x + painted.width && e.y + e.height <= painted.y + painted.height;
  }
};

GQuark own_shape_change_quark() {
  static const GQuark quark = g_quark_from_static_string("vorn-own-shape-change");
  return quark;
}

OwnShapeChange* own_shape_change_of(GdkWindow* gdk_window) {
  return static_cast<OwnShapeChange*>(g_object_get_qdata(G_OBJECT(gdk_window), own_shape_change_quark()));
}

GdkFilterReturn filter_strip_event(GdkXEvent* native, GdkEvent*, gpointer data) {
  const auto* event = static_cast<const XEvent*>(native);
  if (event->type == VisibilityNotify) return GDK_FILTER_REMOVE;
  if (event->type == Expose && static_cast<const OwnShapeChange*>(data)->exposed(event->xexpose)) return GDK_FILTER_REMOVE;
  return GDK_FILTER_CONTINUE;
}

}  // namespace

void ShapedFrame::filter_events(GtkWidget* window) {
  GdkWindow* gdk_window = x11_window_of(window);
  if (gdk_window == nullptr || own_shape_change_of(gdk_window) != nullptr) return;
  auto* change = new OwnShapeChange;
  g_object_set_qdata_full(G_OBJECT(gdk_window), own_shape_change_quark(), change,
                          [](gpointer p) { delete static_cast<OwnShapeChange*>(p); });
  gdk_window_add_filter(gdk_window, filter_strip_event, change);
}

void ShapedFrame::draw_unpaced(GtkWidget* window) {
  if (GdkWindow* gdk_window = x11_window_of(window)) gdk_x11_window_set_frame_sync_enabled(gdk_window, FALSE);
}

ShapedFrame::~ShapedFrame() { release(); }

void ShapedFrame::release() {
  if (painter_ != nullptr) cairo_destroy(painter_);
  if (image_ != nullptr) cairo_surface_destroy(image_);
  painter_ = nullptr;
  image_ = nullptr;
  width_ = height_ = scale_ = 0;
}

// Rows of one band, in GDK units: the image holds one band of the window at a time, so a strip
// the size of the screen keeps a quarter of a full-HD screen's pixels rather than all of them.
// The pets' part of a frame, their cards and buttons included, fits one band; a taller area costs
// one more drawing of the view per band, of the same pixels in all.
constexpr int band_rows = 256;

// One band image the window's width, in physical pixels, made again only when the window's size
// changes, and the record of the pixels the shape holds. The image is one the X server reads
// itself where it can share memory with the program (MIT-SHM): the band then goes to the window
// without another copy of its pixels.
bool ShapedFrame::fit_image(GdkWindow* gdk_window, int width, int height, int scale) {
  release();
  image_ = gdk_window_create_similar_image_surface(gdk_window, CAIRO_FORMAT_ARGB32, width * scale,
                                                   std::min(height, band_rows) * scale, scale);
  if (cairo_surface_status(image_) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_data(image_) == nullptr) {
    release();
    return false;
  }
  drawn_.reset(width * scale, height * scale);
  painter_ = cairo_create(image_);
  width_ = width;
  height_ = height;
  scale_ = scale;
  return true;
}

bool ShapedFrame::draw(GtkWidget* window, GtkWidget* child, cairo_t* cr) {
  GdkWindow* gdk_window = x11_window_of(window);
  if (gdk_window == nullptr) return false;
  const int width = gtk_widget_get_allocated_width(window), height = gtk_widget_get_allocated_height(window);
  const int scale = std::max(1, gtk_widget_get_scale_factor(window));
  if (width <= 0 || height <= 0) return false;
  if (image_ == nullptr || width != width_ || height != height_ || scale != scale_) {
    if (!fit_image(gdk_window, width, height, scale)) return false;
    set_empty_shape(window);  // as the new record of drawn pixels says
  }
  GdkRectangle clip{};
  if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return true;  // nothing to draw
  const int left = std::max(0, clip.x), top = std::max(0, clip.y);
  const int right = std::min(width, clip.x + clip.width), bottom = std::min(height, clip.y + clip.height);
  if (right <= left || bottom <= top) return true;
  changes_.clear();
  for (int band_top = top; band_top < bottom; band_top += band_rows)
    draw_band(child, cr, left, right, band_top, std::min(bottom, band_top + band_rows));

  // Only the pixels whose state changed go to the X server, in one request each way for the whole
  // frame: every change of a window's shape exposes what lies below or the window itself, and a
  // moving pet changes only its edges. Each request also makes the server compute every window's
  // clip again, and the window manager answers each with a request of its own: a frame that both
  // adds and removes pixels sends the whole shape in one request instead, unless it has more
  // rectangles than one request should carry.
  std::vector<ShapeRect>& added = changes_.added.rectangles;
  std::vector<ShapeRect>& removed = changes_.removed.rectangles;
  const bool both_ways = !added.empty() && !removed.empty();
  if (both_ways) find_drawn_rectangles(drawn_, whole_);
  Display* display = GDK_WINDOW_XDISPLAY(gdk_window);
  const Window xid = GDK_WINDOW_XID(gdk_window);
  const auto combine = [&](std::vector<ShapeRect>& rectangles, int operation) {
    if (rectangles.empty()) return;
    XShapeCombineRectangles(display, xid, ShapeBounding, 0, 0, reinterpret_cast<XRectangle*>(rectangles.data()),
                            static_cast<int>(rectangles.size()), operation, YXBanded);
  };
  const unsigned long first_serial = NextRequest(display);
  if (both_ways && whole_.rectangles.size() <= max_request_rectangles) {
    combine(whole_.rectangles, ShapeSet);
  } else {
    combine(removed, ShapeSubtract);
    combine(added, ShapeUnion);
  }
  if (OwnShapeChange* change = own_shape_change_of(gdk_window)) {
    const PixelArea painted{left * scale, top * scale, (right - left) * scale, (bottom - top) * scale};
    *change = {first_serial, NextRequest(display) - 1, painted};
  }
  return true;
}

// Marks a pixel no drawing leaves behind: alpha 0 with colour is no premultiplied pixel.
constexpr std::uint32_t unpainted_mark = 0x00FF00FFu;

// The rows from `top` to `bottom` (GDK units, at most one band) of the area to draw.
void ShapedFrame::draw_band(GtkWidget* child, cairo_t* cr, int left, int right, int top, int bottom) {
  const int scale = scale_;
  const PixelArea area{left * scale, top * scale, (right - left) * scale, (bottom - top) * scale};
  auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image_));
  const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(image_)) / 4;
  // The view's last frame is opaque (its background is the key colour) and replaces the pixels it
  // covers, so the key colour needs painting first only where that frame does not reach: before the
  // view's first frame, and after the window grew, until the next one comes. The frame starts at
  // the view's corner: it covers the area when it covers the area's last pixel, marked before the
  // view draws.
  std::uint32_t& last_pixel = pixels[static_cast<std::size_t>(area.height - 1) * stride + area.x + area.width - 1];
  cairo_surface_flush(image_);  // and the X server is done reading the band before
  last_pixel = unpainted_mark;
  cairo_surface_mark_dirty(image_);
  draw_view(child, left, right, top, bottom, false);
  if (last_pixel == unpainted_mark) draw_view(child, left, right, top, bottom, true);
  find_shape_changes(pixels, stride, area, drawn_, changes_);

  cairo_save(cr);
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, image_, 0, top);
  cairo_paint(cr);
  cairo_restore(cr);
}

// The view's rows from `top` to `bottom` (GDK units) into the image, whose first row is `top`:
// over the key colour when `over_key`, else over what the image holds.
void ShapedFrame::draw_view(GtkWidget* child, int left, int right, int top, int bottom, bool over_key) {
  cairo_save(painter_);
  cairo_translate(painter_, 0, -top);
  cairo_rectangle(painter_, left, top, right - left, bottom - top);
  cairo_clip(painter_);
  if (over_key) {
    cairo_set_operator(painter_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgb(painter_, key_red, key_green, key_blue);
    cairo_paint(painter_);
    cairo_set_operator(painter_, CAIRO_OPERATOR_OVER);
  }
  if (child != nullptr) gtk_container_propagate_draw(GTK_CONTAINER(gtk_widget_get_parent(child)), child, painter_);
  cairo_restore(painter_);
  cairo_surface_flush(image_);
}

// A shaped window asks the server to keep its contents (backing store, where the server offers it):
// areas another window uncovers come back without a redraw, and the exposure of what a shape change
// adds comes with the change's own serial. It also has no background for the server to paint where
// a shape change adds pixels: the frame's band covers them right after.
static void keep_contents(GdkWindow* gdk_window, bool keep) {
  XSetWindowAttributes attributes{};
  attributes.backing_store = keep ? WhenMapped : NotUseful;
  attributes.background_pixmap = None;
  XChangeWindowAttributes(GDK_WINDOW_XDISPLAY(gdk_window), GDK_WINDOW_XID(gdk_window),
                          CWBackingStore | (keep ? CWBackPixmap : 0), &attributes);
}

void ShapedFrame::set_empty_shape(GtkWidget* window) {
  GdkWindow* gdk_window = x11_window_of(window);
  if (gdk_window == nullptr) return;
  keep_contents(gdk_window, true);
  XShapeCombineRectangles(GDK_WINDOW_XDISPLAY(gdk_window), GDK_WINDOW_XID(gdk_window), ShapeBounding, 0, 0,
                          nullptr, 0, ShapeSet, YXBanded);
}

void ShapedFrame::remove_shape(GtkWidget* window) {
  GdkWindow* gdk_window = x11_window_of(window);
  if (gdk_window == nullptr) return;
  keep_contents(gdk_window, false);
  XShapeCombineMask(GDK_WINDOW_XDISPLAY(gdk_window), GDK_WINDOW_XID(gdk_window), ShapeBounding, 0, 0, None,
                    ShapeSet);
}

}  // namespace framework
