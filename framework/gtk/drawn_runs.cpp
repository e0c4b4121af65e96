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

void find_shape_changes(const std::uint32_t* rows, std::size_t stride, PixelArea area, DrawnRecord& drawn,
                        ShapeChanges& out) {
  const int end = area.x + area.width;
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::uint32_t* row = rows + static_cast<std::size_t>(y - area.y) * stride;
    int x = area.x;
    while (x < end) {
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

}  // namespace framework
