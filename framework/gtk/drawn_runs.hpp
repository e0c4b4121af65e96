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
  void clear() {
    added.clear();
    removed.clear();
  }
  RunCollector added, removed;
};

// Which pixels of a window the shape holds: one bit per pixel, so a full-screen strip keeps a
// quarter of a megabyte rather than a byte or four per pixel.
class DrawnRecord {
 public:
  void reset(int width, int height) {  // nothing drawn
    words_per_row_ = (static_cast<std::size_t>(std::max(0, width)) + 63) / 64;
    bits_.assign(words_per_row_ * static_cast<std::size_t>(std::max(0, height)), 0);
  }
  bool drawn(int x, int y) const { return (bits_[word(x, y)] >> (x & 63)) & 1u; }
  void set(int x, int y, bool drawn) {
    const std::uint64_t bit = std::uint64_t{1} << (x & 63);
    std::uint64_t& w = bits_[word(x, y)];
    w = drawn ? (w | bit) : (w & ~bit);
  }

 private:
  std::size_t word(int x, int y) const {
    return static_cast<std::size_t>(y) * words_per_row_ + static_cast<std::size_t>(x) / 64;
  }
  std::size_t words_per_row_ = 0;
  std::vector<std::uint64_t> bits_;
};

// Compares the pixels of `area` with `drawn`, adds the changes to `out` as rectangles and brings
// `drawn` up to date. `rows` holds the rows of the area from its top one, `stride` pixels apart,
// each indexed by the window's column: the image may cover only a band of the window's rows.
// Areas of one frame come in order of rows, each below the one before, so a rectangle goes on
// from one band into the next.
void find_shape_changes(const std::uint32_t* rows, std::size_t stride, PixelArea area, DrawnRecord& drawn,
                        ShapeChanges& out);

}  // namespace framework
