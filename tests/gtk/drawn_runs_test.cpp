#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

// What the X server takes as YX-banded without checking: bands in order of y that do not overlap,
// every rectangle of a band with the band's top and height, and in a band rectangles in order of x
// that neither overlap nor touch.
bool yx_banded(const std::vector<ShapeRect>& rectangles) {
  for (std::size_t i = 1; i < rectangles.size(); ++i) {
    const ShapeRect &a = rectangles[i - 1], &b = rectangles[i];
    if (a.y == b.y) {
      if (a.height != b.height || a.x + a.width >= b.x) return false;
    } else if (a.y + a.height > b.y) {
      return false;
    }
  }
  return true;
}

DrawnRecord record_of(const std::vector<std::uint32_t>& pixels, int width, int height) {
  DrawnRecord drawn;
  drawn.reset(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) drawn.set(x, y, is_drawn(pixels[static_cast<std::size_t>(y * width + x)]));
  return drawn;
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
      {"a row with other runs starts a new band", {"......", "......", "......"}, {"##..##", "##..#.", "##..#."},
       {0, 0, 6, 3}, {{0, 0, 2, 1}, {4, 0, 2, 1}, {0, 1, 2, 2}, {4, 1, 1, 2}}, {}},
      {"a gap of unchanged rows ends a band", {"....", "....", "...."}, {"##..", "....", "##.."}, {0, 0, 4, 3},
       {{0, 0, 2, 1}, {0, 2, 2, 1}}, {}},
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
    DrawnRecord drawn = record_of(before, width, height);
    const std::uint32_t* area_rows = after.data() + static_cast<std::size_t>(c.area.y) * width;
    changes.clear();
    find_shape_changes(area_rows, width, c.area, drawn, changes);
    EXPECT_EQ(as_tuples(changes.added.rectangles), c.added) << c.name;
    EXPECT_EQ(as_tuples(changes.removed.rectangles), c.removed) << c.name;
    EXPECT_TRUE(yx_banded(changes.added.rectangles) && yx_banded(changes.removed.rectangles)) << c.name;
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

// Pictures with many shapes, some wider than a word of the record, compared in two bands of rows
// split anywhere: the rectangles of the changes cover exactly the pixels that changed, those of the
// whole shape exactly the drawn ones, each once, in the order the X server trusts.
TEST(ShapeChanges, RectanglesCoverExactlyTheChangedPixels) {
  static constexpr int width = 141, height = 23;
  std::minstd_rand random(7);
  // Colours on both sides of the threshold in each channel, pure black, and the key's colour at
  // another alpha.
  static constexpr std::uint32_t colours[] = {0xFF3A6EA5u, 0xFF000000u, 0xFF080809u, 0xFF090000u, 0xFF000900u,
                                              0xFF00000Au, 0xFF000009u, 0x00000001u, 0xFF050506u};
  const auto scribble = [&random] {
    std::vector<std::uint32_t> pixels(width * height, key_pixel);
    for (int blot = 0; blot < 16; ++blot) {
      const int x = random() % width, y = random() % height, w = 1 + random() % (blot % 4 == 0 ? 90 : 9),
                h = 1 + random() % 7;
      const std::uint32_t colour = colours[random() % std::size(colours)];
      for (int row = y; row < std::min(height, y + h); ++row)
        for (int column = x; column < std::min(width, x + w); ++column) pixels[row * width + column] = colour;
    }
    return pixels;
  };
  ShapeChanges changes;
  RunCollector whole;
  for (int round = 0; round < 100; ++round) {
    const auto before = scribble(), after = scribble();
    DrawnRecord drawn = record_of(before, width, height);
    // Every round draws the whole width once and an area inside it in another.
    const PixelArea area = round % 2 == 0 ? PixelArea{0, 0, width, height} : PixelArea{3, 2, width - 5, height - 4};
    const int split = area.y + static_cast<int>(random() % (area.height + 1));
    changes.clear();
    for (const PixelArea band : {PixelArea{area.x, area.y, area.width, split - area.y},
                                 PixelArea{area.x, split, area.width, area.y + area.height - split}})
      find_shape_changes(after.data() + static_cast<std::size_t>(band.y) * width, width, band, drawn, changes);
    std::vector<int> covered(before.size(), 0);
    for (const RunCollector* part : {&changes.added, &changes.removed}) {
      EXPECT_TRUE(yx_banded(part->rectangles)) << round;
      for (const ShapeRect& r : part->rectangles)
        for (int y = r.y; y < r.y + r.height; ++y)
          for (int x = r.x; x < r.x + r.width; ++x) covered[y * width + x] += part == &changes.added ? 1 : -1;
    }
    find_drawn_rectangles(drawn, whole);
    EXPECT_TRUE(yx_banded(whole.rectangles)) << round;
    std::vector<int> held(before.size(), 0);
    for (const ShapeRect& r : whole.rectangles)
      for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) ++held[y * width + x];
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * width + x);
        const bool inside = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
        const bool shown = inside ? is_drawn(after[i]) : is_drawn(before[i]);
        ASSERT_EQ(covered[i], int{shown} - int{is_drawn(before[i])}) << "round " << round << " at " << x << "," << y;
        ASSERT_EQ(held[i], int{shown}) << "round " << round << " at " << x << "," << y;
      }
  }
}

// The whole shape read from the record's words: runs that end at a word's edge, cross it, or fill
// the row to a width that is a whole number of words.
TEST(ShapeChanges, WholeShapeAcrossTheRecordsWords) {
  const int width = 128;
  const std::vector<std::string> rows = {
      std::string(64, '#') + std::string(64, '.'),
      std::string(63, '.') + "##" + std::string(63, '.'),
      std::string(128, '#'),
      std::string(127, '.') + "#",
      std::string(128, '.'),
      "#" + std::string(126, '.') + "#",
  };
  const auto pixels = picture(rows);
  RunCollector whole;
  find_drawn_rectangles(record_of(pixels, width, static_cast<int>(rows.size())), whole);
  EXPECT_EQ(as_tuples(whole.rectangles),
            (std::vector<Rect>{{0, 0, 64, 1}, {63, 1, 2, 1}, {0, 2, 128, 1}, {127, 3, 1, 1}, {0, 5, 1, 1}, {127, 5, 1, 1}}));
}

// The whole shape holds what frames drew since the record was reset, on rows first drawn by
// those frames, above and below the ones drawn before, and none of what they took away again.
TEST(ShapeChanges, WholeShapeOfWhatFramesDrew) {
  const int width = 70, height = 10;
  DrawnRecord drawn;
  drawn.reset(width, height);
  ShapeChanges changes;
  RunCollector whole;
  const auto draw_rows = [&](int top, const std::vector<std::string>& rows) {
    const auto pixels = picture(rows);
    changes.clear();
    find_shape_changes(pixels.data(), width, PixelArea{0, top, width, static_cast<int>(rows.size())}, drawn, changes);
    find_drawn_rectangles(drawn, whole);
    return as_tuples(whole.rectangles);
  };
  const std::string blank(width, '.');
  EXPECT_EQ(draw_rows(6, {blank, std::string(5, '.') + "###" + std::string(62, '.'), blank}),
            (std::vector<Rect>{{5, 7, 3, 1}}));
  EXPECT_EQ(draw_rows(1, {"#" + std::string(69, '.')}), (std::vector<Rect>{{0, 1, 1, 1}, {5, 7, 3, 1}}));
  EXPECT_EQ(draw_rows(7, {blank, blank, std::string(68, '.') + "##"}), (std::vector<Rect>{{0, 1, 1, 1}, {68, 9, 2, 1}}));
}

// Words of pixels as the classification reads them: a whole word of the key colour with one other
// pixel at each place, and words of every length cut from scribbled pixels.
TEST(ShapeChanges, WordsClassifiedAsEachPixelIs) {
  static constexpr std::uint32_t others[] = {0xFF000000u, 0xFF080809u, 0xFF090000u, 0xFF00000Au,
                                             0xFF050506u, 0x00000001u, 0xFF3A6EA5u, 0xFE000001u};
  const auto expected = [](const std::uint32_t* pixels, int count) {
    std::uint64_t bits = 0;
    for (int i = 0; i < count; ++i)
      if (is_drawn(pixels[i])) bits |= std::uint64_t{1} << i;
    return bits;
  };
  std::vector<std::uint32_t> word(64, key_pixel);
  EXPECT_EQ(drawn_bits(word.data(), 64), 0u);
  for (const std::uint32_t other : others)
    for (int at = 0; at < 64; ++at) {
      word[at] = other;
      ASSERT_EQ(drawn_bits(word.data(), 64), expected(word.data(), 64)) << std::hex << other << " at " << std::dec << at;
      word[at] = key_pixel;
    }
  std::minstd_rand random(11);
  std::vector<std::uint32_t> scribbled(64 * 8);
  for (std::uint32_t& pixel : scribbled) pixel = random() % 3 == 0 ? others[random() % std::size(others)] : key_pixel;
  for (int count = 1; count <= 64; ++count)
    for (int start = 0; start + 64 <= static_cast<int>(scribbled.size()); start += 61)
      ASSERT_EQ(drawn_bits(scribbled.data() + start, count), expected(scribbled.data() + start, count))
          << count << " from " << start;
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
