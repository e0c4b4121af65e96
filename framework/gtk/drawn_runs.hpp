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

// Bit i set when pixel i of the `count` (at most 64) from `pixels` is drawn, as `is_drawn` says:
// several pixels at a time, as many as the processor takes.
std::uint64_t drawn_bits(const std::uint32_t* pixels, int count);

// One rectangle of the shape, laid out as Xlib's XRectangle (no X headers here: they define
// macros such as Status and Window).
struct ShapeRect {
  short x, y;
  unsigned short width, height;
};

struct PixelArea {
  int x = 0, y = 0, width = 0, height = 0;
};

// Rectangles built from horizontal runs, row by row, in the X server's YX-banded order: every
// rectangle of a band has the same top and height, bands go down the window without overlapping and
// the rectangles of a band go left to right. A row with exactly the runs of the band above extends
// that band downwards. The server takes banded rectangles as its region as they come; any other
// order it sorts and validates on every request. Rows may come in several calls (bands of drawing):
// the last band stays open until `clear`. The buffers are kept between frames, so a frame
// allocates nothing once they have grown to the largest area seen.
class RunCollector {
 public:
  void clear() {
    rectangles.clear();
    row_.clear();
    band_ = 0;
  }
  // Runs of a row come in order of x, rows in order of y; runs of one row never touch.
  void add(int x, int y, int width) {
    row_.push_back(ShapeRect{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(width), 1});
  }
  void end_row();

  std::vector<ShapeRect> rectangles;

 private:
  bool row_extends_band() const;

  std::vector<ShapeRect> row_;  // the runs of the row being read
  std::size_t band_ = 0;        // where the last band starts in `rectangles`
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
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    words_per_row_ = (static_cast<std::size_t>(width_) + 63) / 64;
    bits_.assign(words_per_row_ * static_cast<std::size_t>(height_), 0);
    first_drawn_row_ = height_;
    end_of_drawn_rows_ = 0;
  }
  void set(int x, int y, bool drawn) {
    const std::uint64_t bit = std::uint64_t{1} << (x & 63);
    std::uint64_t& w = bits_[word(x, y)];
    w = drawn ? (w | bit) : (w & ~bit);
    if (drawn) note_drawn_row(y);
  }
  // Row y as words, pixel 64 * i + j in bit j of word i; bits past the width are never set.
  const std::uint64_t* row(int y) const { return bits_.data() + static_cast<std::size_t>(y) * words_per_row_; }
  std::uint64_t* row(int y) { return bits_.data() + static_cast<std::size_t>(y) * words_per_row_; }
  std::size_t words_per_row() const { return words_per_row_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // The rows that may hold drawn pixels: every row that has held one since the reset lies from the
  // first to before the end, so a search for the drawn pixels skips the strip's empty rows above.
  void note_drawn_row(int y) {
    first_drawn_row_ = std::min(first_drawn_row_, y);
    end_of_drawn_rows_ = std::max(end_of_drawn_rows_, y + 1);
  }
  int first_drawn_row() const { return first_drawn_row_; }
  int end_of_drawn_rows() const { return end_of_drawn_rows_; }

 private:
  std::size_t word(int x, int y) const {
    return static_cast<std::size_t>(y) * words_per_row_ + static_cast<std::size_t>(x) / 64;
  }
  int width_ = 0, height_ = 0;
  int first_drawn_row_ = 0, end_of_drawn_rows_ = 0;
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

// Every pixel `drawn` holds, as rectangles in `out` (cleared first).
void find_drawn_rectangles(const DrawnRecord& drawn, RunCollector& out);

}  // namespace framework
