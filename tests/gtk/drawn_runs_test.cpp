#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "drawn_runs.hpp"
#include "gl_renderer.hpp"

namespace framework {
namespace {

// A picture in characters: '.' the key colour, '#' a colour, 'k' pure black, 'f' faint
// anti-aliasing over the key, 'd' a dark colour just beyond the threshold.
std::vector<std::uint32_t> picture(const std::vector<std::string>& rows) {
  std::vector<std::uint32_t> pixels;
  for (const std::string& row : rows)
    for (char c : row) {
      switch (c) {
        case '#': pixels.push_back(0xFF3A6EA5u); break;
        case 'k': pixels.push_back(0xFF000000u); break;
        case 'f': pixels.push_back(0xFF050506u); break;
        case 'd': pixels.push_back(0xFF000A0Au); break;
        default: pixels.push_back(key_pixel); break;
      }
    }
  return pixels;
}

using Rect = std::tuple<int, int, int, int>;

std::vector<Rect> runs_of(const std::vector<std::string>& rows, PixelArea area, DrawnRuns& runs) {
  const auto pixels = picture(rows);
  find_drawn_runs(pixels.data(), rows[0].size(), area, runs);
  std::vector<Rect> found;
  for (const ShapeRect& r : runs.rectangles) found.emplace_back(r.x, r.y, r.width, r.height);
  return found;
}

struct RunsCase {
  const char* name;
  std::vector<std::string> rows;
  PixelArea area;
  std::vector<Rect> expected;
};

TEST(DrawnRuns, ShapeFollowsTheDrawnPixels) {
  const RunsCase cases[] = {
      {"a block is one rectangle", {"......", ".###..", ".###..", "......"}, {0, 0, 6, 4}, {{1, 1, 3, 2}}},
      {"runs that change width start new rectangles",
       {"##..##", "##..#.", "##..#."},
       {0, 0, 6, 3},
       {{0, 0, 2, 3}, {4, 0, 2, 1}, {4, 1, 1, 2}}},
      {"black outlines stay, faint anti-aliasing goes", {"fkkf", "fddf"}, {0, 0, 4, 2}, {{1, 0, 2, 2}}},
      {"only the area is searched, in image coordinates",
       {"######", "######", "######"},
       {2, 1, 3, 2},
       {{2, 1, 3, 2}}},
      {"nothing drawn, nothing found", {"....", "ffff"}, {0, 0, 4, 2}, {}},
      {"a run touching the area's right edge", {"...#", "...#"}, {1, 0, 3, 2}, {{3, 0, 1, 2}}},
  };
  DrawnRuns runs;  // reused, as between frames
  for (const RunsCase& c : cases) EXPECT_EQ(runs_of(c.rows, c.area, runs), c.expected) << c.name;
}

TEST(GlRenderer, SoftwareRenderersAreKnownByName) {
  const std::pair<const char*, bool> cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer (swrast)", true},
      {"", true},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
  };
  for (const auto& [renderer, software] : cases) EXPECT_EQ(is_software_renderer(renderer), software) << renderer;
}

}  // namespace
}  // namespace framework
