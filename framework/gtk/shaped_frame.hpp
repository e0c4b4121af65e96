#pragma once
// Drawing a strip without per-pixel transparency: the view is opaque in the key colour, the window
// draws its child into an image of its own, band by band of rows, cuts its X bounding shape to the
// drawn pixels where the frame changed, and then paints the band.
#include <gtk/gtk.h>

#include "drawn_runs.hpp"

namespace framework {

class ShapedFrame {
 public:
  ShapedFrame() = default;
  ShapedFrame(const ShapedFrame&) = delete;
  ShapedFrame& operator=(const ShapedFrame&) = delete;
  ~ShapedFrame();

  // Draws `child` of `window` into `cr` (already clipped to the area to draw) and updates the
  // shape over that area. False when the window is not an X window: the caller draws as usual.
  bool draw(GtkWidget* window, GtkWidget* child, cairo_t* cr);
  // Forgets the image (when the window stops being shaped).
  void release();

  // Empty shape: nothing covers the desktop until a frame is drawn. No shape: the whole window.
  static void set_empty_shape(GtkWidget* window);
  static void remove_shape(GtkWidget* window);
  // The X server calls a window with an empty shape fully obscured, and a page told it is hidden
  // may stop drawing: the shape would then never grow again. Drops those notices for the
  // realized `window`, and the exposures a drawn frame's own shape change causes.
  static void filter_events(GtkWidget* window);
  // GTK paces drawing by the compositor's report that each frame was shown; a compositor that
  // does not show a window with an empty shape never reports it, and the strip would never draw
  // its first frame. Turns that pacing off for the realized `window`.
  static void draw_unpaced(GtkWidget* window);

 private:
  bool fit_image(GdkWindow* gdk_window, int width, int height, int scale);
  void draw_band(GtkWidget* child, cairo_t* cr, int left, int right, int top, int bottom);
  void draw_view(GtkWidget* child, int left, int right, int top, int bottom, bool over_key);

  cairo_surface_t* image_ = nullptr;  // one band of rows, the window's width
  cairo_t* painter_ = nullptr;
  int width_ = 0, height_ = 0, scale_ = 0;
  DrawnRecord drawn_;
  ShapeChanges changes_;
  RunCollector whole_;  // the whole shape, for frames that change it both ways
};

}  // namespace framework
