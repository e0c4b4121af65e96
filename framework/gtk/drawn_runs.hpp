#pragma once
// Finding the pixels a frame has drawn over the key colour, as rectangles for the X bounding shape.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace framework {

// The opaque view background of a shaped strip: a near-black the page never draws, so soft edges
// look as they do over black. Cairo ARGB32 (premultiplied, opaque) and GDK forms.
inline constexpr std::uint32_t key_pixel = 0xFF000001u;
inline constexpr double key_red = 0.0, key_green = 0.0, key_blue = 1.0 / 255.0;

// Channel distance from the key below which a pixel counts as background: drops the faintest
// anti-aliasing. Pure black (sprite outlines) is always drawn, though it is one step from the key.
inline constexpr int key_threshold = 8;

inline bool is_drawn(std::uint32_t pixel) {
  if (pixel == key_pixel) return false;
  const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
  if ((red | green | blue) == 0) return true;
  const int distance = std::max(std::max(red, green), blue > 1 ? blue - 1 : 1 - blue);
  return distance > key_threshold;
}

// One rectangle of the shape, laid out as Xlib's XRectangle (no X headers here: they define
// macros such as Status and Window).
struct ShapeRect {
  short x, y;
  unsigned short width, height;
};

struct PixelArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// Rectangles built from horizontal runs, row by row: a run with the same columns as one in the row
// above extends that rectangle downwards instead. Its buffers are kept between frames, so a frame
// allocates nothing once they have grown to the largest area seen.
class RunCollector {
 public:
  void clear() {
    rectangles.clear();
    previous_row_.clear();
    current_row_.clear();
    above_ = 0;
  }
  void add(int x, int y, int width);  // runs of a row come in order of x, rows in order of y
  void end_row() {
    previous_row_.swap(current_row_);
    current_row_.clear();
    above_ = 0;
  }

  std::vector<ShapeRect> rectangles;

 private:
  std::vector<std::size_t> previous_row_, current_row_;
  std::size_t above_ = 0;
};

// What one frame changes in the shape: pixels newly drawn and pixels no longer drawn.
struct ShapeChanges {
  RunCollector added, removed;
};

// Compares the pixels of `area` (an image of `stride` pixels per row) with `drawn`, which holds
// one byte per pixel of the same image saying whether it was drawn, collects the changes as
// rectangles and brings `drawn` up to date.
void find_shape_changes(const std::uint32_t* pixels, std::uint8_t* drawn, std::size_t stride, PixelArea area,
                        ShapeChanges& out);

}  // namespace framework
