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

std::vector<Rect> as_tuples(const std::vector<ShapeRect>& rectangles) {
  std::vector<Rect> found;
  for (const ShapeRect& r : rectangles) found.emplace_back(r.x, r.y, r.width, r.height);
  return found;
}

struct ChangesCase {
  const char* name;
  std::vector<std::string> before, after;
  PixelArea area;
  std::vector<Rect> added, removed;
};

TEST(ShapeChanges, OnlyWhatChangedGoesToTheShape) {
  const ChangesCase cases[] = {
      {"a new block is one rectangle", {"......", "......", "......"}, {"......", ".###..", ".###.."}, {0, 0, 6, 3},
       {{1, 1, 3, 2}}, {}},
      {"runs that change width start new rectangles", {"......", "......", "......"}, {"##..##", "##..#.", "##..#."},
       {0, 0, 6, 3}, {{0, 0, 2, 3}, {4, 0, 2, 1}, {4, 1, 1, 2}}, {}},
      {"a block moved right: one column added, one removed", {".##.", ".##."}, {"..##", "..##"}, {0, 0, 4, 2},
       {{3, 0, 1, 2}}, {{1, 0, 1, 2}}},
      {"a new colour where one was drawn changes nothing", {"##", "##"}, {"kd", "dk"}, {0, 0, 2, 2}, {}, {}},
      {"black outlines stay, faint anti-aliasing goes", {"....", "...."}, {"fkkf", "fddf"}, {0, 0, 4, 2},
       {{1, 0, 2, 2}}, {}},
      {"only the area is compared, in image coordinates", {"......", "......", "......"},
       {"######", "######", "######"}, {2, 1, 3, 2}, {{2, 1, 3, 2}}, {}},
      {"everything gone", {"##", "##"}, {"..", "ff"}, {0, 0, 2, 2}, {}, {{0, 0, 2, 2}}},
      {"runs across the record's 64-pixel words", {std::string(70, '.'), std::string(70, '#')},
       {std::string(60, '.') + std::string(10, '#'), std::string(62, '#') + std::string(8, '.')}, {0, 0, 70, 2},
       {{60, 0, 10, 1}}, {{62, 1, 8, 1}}},
  };
  ShapeChanges changes;  // reused, as between frames
  for (const ChangesCase& c : cases) {
    const auto before = picture(c.before), after = picture(c.after);
    const int width = static_cast<int>(c.before[0].size()), height = static_cast<int>(c.before.size());
    DrawnRecord drawn;
    drawn.reset(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) drawn.set(x, y, is_drawn(before[static_cast<std::size_t>(y * width + x)]));
    const std::uint32_t* area_rows = after.data() + static_cast<std::size_t>(c.area.y) * width;
    changes.clear();
    find_shape_changes(area_rows, width, c.area, drawn, changes);
    EXPECT_EQ(as_tuples(changes.added.rectangles), c.added) << c.name;
    EXPECT_EQ(as_tuples(changes.removed.rectangles), c.removed) << c.name;
    // The record now says what the area shows, so the same frame again changes nothing.
    changes.clear();
    find_shape_changes(area_rows, width, c.area, drawn, changes);
    EXPECT_TRUE(changes.added.rectangles.empty() && changes.removed.rectangles.empty()) << c.name;
  }
}

// A frame drawn in bands of rows: a block across the bands' border stays one rectangle.
TEST(ShapeChanges, BandsOfOneFrameJoinUp) {
  const auto after = picture({"......", ".###..", ".###..", ".###..", "......"});
  const int width = 6;
  DrawnRecord drawn;
  drawn.reset(width, 5);
  ShapeChanges changes;
  changes.clear();
  for (const PixelArea band : {PixelArea{0, 0, width, 2}, PixelArea{0, 2, width, 3}})
    find_shape_changes(after.data() + static_cast<std::size_t>(band.y) * width, width, band, drawn, changes);
  EXPECT_EQ(as_tuples(changes.added.rectangles), (std::vector<Rect>{{1, 1, 3, 3}}));
  EXPECT_TRUE(changes.removed.rectangles.empty());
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
