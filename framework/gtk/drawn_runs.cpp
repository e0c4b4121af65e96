#include <algorithm>

#include "drawn_runs.hpp"

namespace framework {

void find_drawn_runs(const std::uint32_t* pixels, std::size_t stride, PixelArea area, DrawnRuns& out) {
  out.rectangles.clear();
  out.previous_row.clear();
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * stride;
    out.current_row.clear();
    std::size_t above = 0;  // runs of the row above are sorted by x: walk them alongside
    int x = area.x;
    const int end = area.x + area.width;
    while (x < end) {
      while (x < end && !is_drawn(row[x])) ++x;
      if (x == end) break;
      const int start = x;
      while (x < end && is_drawn(row[x])) ++x;
      const auto run_x = static_cast<short>(start);
      const auto run_width = static_cast<unsigned short>(x - start);
      while (above < out.previous_row.size() && out.rectangles[out.previous_row[above]].x < run_x) ++above;
      if (above < out.previous_row.size()) {
        ShapeRect& candidate = out.rectangles[out.previous_row[above]];
        if (candidate.x == run_x && candidate.width == run_width) {
          ++candidate.height;
          out.current_row.push_back(out.previous_row[above]);
          continue;
        }
      }
      out.current_row.push_back(out.rectangles.size());
      out.rectangles.push_back(ShapeRect{run_x, static_cast<short>(y), run_width, 1});
    }
    out.previous_row.swap(out.current_row);
  }
}

}  // namespace framework
