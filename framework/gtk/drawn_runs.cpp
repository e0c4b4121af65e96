#include "drawn_runs.hpp"

namespace framework {

void RunCollector::add(int x, int y, int width) {
  const auto run_x = static_cast<short>(x);
  const auto run_width = static_cast<unsigned short>(width);
  while (above_ < previous_row_.size() && rectangles[previous_row_[above_]].x < run_x) ++above_;
  if (above_ < previous_row_.size()) {
    ShapeRect& candidate = rectangles[previous_row_[above_]];
    if (candidate.x == run_x && candidate.width == run_width && candidate.y + candidate.height == y) {
      ++candidate.height;
      current_row_.push_back(previous_row_[above_]);
      return;
    }
  }
  current_row_.push_back(rectangles.size());
  rectangles.push_back(ShapeRect{run_x, static_cast<short>(y), run_width, 1});
}

void find_shape_changes(const std::uint32_t* pixels, std::uint8_t* drawn, std::size_t stride, PixelArea area,
                        ShapeChanges& out) {
  out.added.clear();
  out.removed.clear();
  const int end = area.x + area.width;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
    std::uint8_t* was = drawn + static_cast<std::size_t>(y) * stride;
    int x = area.x;
    while (x < end) {
      const std::uint8_t now = is_drawn(row[x]) ? 1 : 0;
      if (now == was[x]) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < end && was[x] != now && (is_drawn(row[x]) ? 1 : 0) == now) was[x++] = now;
      (now != 0 ? out.added : out.removed).add(start, y, x - start);
    }
    out.added.end_row();
    out.removed.end_row();
  }
}

}  // namespace framework
