#include "drawn_runs.hpp"

#include <bit>

namespace framework {

bool RunCollector::row_extends_band() const {
  const std::size_t band_size = rectangles.size() - band_;
  if (band_size != row_.size()) return false;
  const ShapeRect* band = rectangles.data() + band_;
  if (band[0].y + band[0].height != row_[0].y) return false;
  for (std::size_t i = 0; i < band_size; ++i)
    if (band[i].x != row_[i].x || band[i].width != row_[i].width) return false;
  return true;
}

void RunCollector::end_row() {
  if (row_.empty()) return;
  if (row_extends_band()) {
    for (std::size_t i = band_; i < rectangles.size(); ++i) ++rectangles[i].height;
  } else {
    band_ = rectangles.size();
    rectangles.insert(rectangles.end(), row_.begin(), row_.end());
  }
  row_.clear();
}

namespace {

// Most of an area is key colour where nothing was drawn before: such pixels are passed over a
// block at a time, in a test the compiler turns into a few vector instructions.
constexpr int background_block = 8;

bool still_background(const std::uint32_t* pixels, std::uint64_t drawn_bits) {
  std::uint32_t other = 0;
  for (int i = 0; i < background_block; ++i) other |= pixels[i] ^ key_pixel;
  return (other | (drawn_bits & ((1u << background_block) - 1))) == 0;
}

}  // namespace

void find_shape_changes(const std::uint32_t* rows, std::size_t stride, PixelArea area, DrawnRecord& drawn,
                        ShapeChanges& out) {
  const int end = area.x + area.width;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::uint32_t* row = rows + static_cast<std::size_t>(y - area.y) * stride;
    int x = area.x;
    while (x < end) {
      // A block within one word of the record, so its bits come in one read.
      if ((x & 63) <= 64 - background_block && x + background_block <= end &&
          still_background(row + x, drawn.bits_from(x, y))) {
        x += background_block;
        continue;
      }
      const bool now = is_drawn(row[x]);
      if (now == drawn.drawn(x, y)) {
        ++x;
        continue;
      }
      const int start = x;
      for (; x < end && drawn.drawn(x, y) != now && is_drawn(row[x]) == now; ++x) drawn.set(x, y, now);
      (now ? out.added : out.removed).add(start, y, x - start);
    }
    out.added.end_row();
    out.removed.end_row();
  }
}

void find_drawn_rectangles(const DrawnRecord& drawn, RunCollector& out) {
  out.clear();
  const std::size_t words = drawn.words_per_row();
  for (int y = 0; y < drawn.height(); ++y) {
    const std::uint64_t* row = drawn.row(y);
    int start = -1;  // column where the run being read began, if one is
    for (std::size_t i = 0; i < words; ++i) {
      const std::uint64_t word = row[i];
      // Most words are empty, or full inside a pet: nothing begins or ends in them.
      if (start < 0 ? word == 0 : word == ~std::uint64_t{0}) continue;
      const int base = static_cast<int>(i * 64);
      int bit = 0;
      while (bit < 64) {
        // The next bit that differs from the run's state: a run's first pixel or the one after it.
        const std::uint64_t looking = (start < 0 ? word : ~word) >> bit;
        if (looking == 0) break;
        bit += std::countr_zero(looking);
        if (start < 0) {
          start = base + bit;
        } else {
          out.add(start, y, base + bit - start);
          start = -1;
        }
      }
    }
    if (start >= 0) out.add(start, y, drawn.width() - start);
    out.end_row();
  }
}

}  // namespace framework
