// The committed sprite files: names, format, placement in the frame and the drawing rules
// that tie the variants to each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "figure.hpp"
#include "sprite_files.hpp"
#include "sprite_set.hpp"

namespace sprites {
namespace {

using testing::load_sprite;
using testing::png_chunks;
using testing::sprite_path;

// The extents test pins kSpecies at 17 species, so the 69 names expected below mean four variants
// per species plus spindle-hang.
std::vector<std::string> all_sprite_names() {
  std::vector<std::string> names;
  for (auto s : kSpecies)
    for (auto v : kVariants) names.push_back(std::string(s) + std::string(v));
  names.push_back("spindle-hang");
  return names;
}

// Scans upward from the bottom row and returns -1 for a fully transparent image.
int lowest_visible_row(const Image& img) {
  for (int y = img.height - 1; y >= 0; --y)
    for (int x = 0; x < img.width; ++x)
      if (img.at(x, y)[3] != 0) return y;
  return -1;
}

Rgb rgb_at(const Image& img, int x, int y) {
  const std::uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2]};
}

// Compares all four channels of the cell's 40 pixels in each of its 40 pixel rows.
bool cells_differ(const Image& a, const Image& b, int c, int r) {
  for (int y = r * kCell; y < (r + 1) * kCell; ++y)
    if (!std::equal(a.at(c * kCell, y), a.at((c + 1) * kCell, y), b.at(c * kCell, y))) return true;
  return false;
}

std::set<std::pair<int, int>> differing_cells(const Image& a, const Image& b) {
  std::set<std::pair<int, int>> cells;
  for (int r = 0; r < kGridRows; ++r)
    for (int c = 0; c < kGridCols; ++c)
      if (cells_differ(a, b, c, r)) cells.insert({c, r});
  return cells;
}

// An eye cell: dark at its corner, the white disc at the disc's centre.
bool is_eye_cell(const Image& img, int c, int r) {
  // These two sample points are the ones the drawing test uses for the disc: the grey corner at
  // (1, 38) and the white disc at (13, 12).
  return rgb_at(img, c * kCell + 1, r * kCell + 38) == Rgb{0x1F, 0x1F, 0x1F} &&
         rgb_at(img, c * kCell + 13, r * kCell + 12) == Rgb{0xF4, 0xF4, 0xF4};
}

TEST(SpriteSet, TheFolderHoldsExactlyTheSixtyNineSprites) {
  std::set<std::string> expected;
  for (const auto& n : all_sprite_names()) expected.insert(n + ".png");
  std::set<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(SPRITE_DIR))
    if (entry.path().extension() == ".png") found.insert(entry.path().filename().string());
  EXPECT_EQ(found, expected);
  EXPECT_EQ(expected.size(), 69u);
}

TEST(SpriteSet, EveryNameThePageCanFormHasAFile) {
  std::vector<std::string> formed = {"spindle-hang"};
  for (auto s : kSpecies)
    for (auto v : {"", "-walk", "-sleep"}) formed.push_back(std::string(s) + v);
  for (const auto& name : formed) EXPECT_TRUE(std::filesystem::exists(sprite_path(name))) << name;
}

// A standing figure's last cell row ends at 439, with its outline cut off by the frame. Squall's
// last row is 9, which ends at 399, and the 10-pixel stroke brings it to 409. The lying shape's
// opaque part ends at 419, and its stroke brings it to 429.
TEST(SpriteSet, EverySpriteIs640x440AndRestsWhereItsPoseSays) {
  for (const auto& name : all_sprite_names()) {
    SCOPED_TRACE(name);
    Image img = load_sprite(name);
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 440);
    int expected = 439;  // standing: feet cut by the frame's bottom edge
    if (name.ends_with("-sleep")) {
      expected = 429;
    } else if (name == "squall" || name == "squall-walk" || name == "squall-blink") {
      expected = 409;
    }
    EXPECT_EQ(lowest_visible_row(img), expected);
  }
}

TEST(SpriteSet, FilesCarryExactlyTheRequiredChunks) {
  const std::vector<std::string> order = {"IHDR", "sRGB", "eXIf", "IDAT", "IEND"};
  for (const auto& name : all_sprite_names()) {
    SCOPED_TRACE(name);
    auto chunks = png_chunks(read_file(sprite_path(name)));
    std::vector<std::string> types;
    for (const auto& c : chunks) types.push_back(c.type);
    ASSERT_EQ(types, order);
    // In IHDR, bytes 0..7 are width and height, byte 8 is bit depth, byte 9 is colour type, and
    // byte 12 is the interlace method. The sRGB chunk holds a single byte.
    const Bytes& ihdr = chunks[0].data;
    EXPECT_EQ(testing::be(ihdr, 0, 4), 640u);
    EXPECT_EQ(testing::be(ihdr, 4, 4), 440u);
    EXPECT_EQ(ihdr[8], 8);   // bits per channel
    EXPECT_EQ(ihdr[9], 6);   // RGBA
    EXPECT_EQ(ihdr[12], 0);  // not interlaced
    EXPECT_EQ(chunks[1].data, Bytes{0});  // perceptual rendering intent
  }
}

// Reads the Exif IFD that IFD0 points to: tag -> value, for one-value SHORT and LONG entries.
std::map<unsigned, std::uint32_t> exif_values(const Bytes& tiff) {
  using testing::be;
  std::map<unsigned, std::uint32_t> values;
  // An IFD entry is 12 bytes. For type 3 (SHORT) the value is in the first two bytes of the 4-byte
  // value field; any other type is read as four bytes. This only matches the real value for
  // single-value entries.
  auto read_ifd = [&](std::uint32_t at) {
    for (std::uint32_t i = 0, n = be(tiff, at, 2); i < n; ++i) {
      std::size_t e = at + 2 + 12 * i;
      unsigned tag = be(tiff, e, 2), type = be(tiff, e + 2, 2);
      values[tag] = type == 3 ? be(tiff, e + 8, 2) : be(tiff, e + 8, 4);
    }
  };
  // Only big-endian ("MM") TIFF data with magic 42 is read, with IFD0's offset at byte 4. Any
  // other layout gives an empty map.
  if (tiff.size() < 8 || tiff[0] != 'M' || tiff[1] != 'M' || be(tiff, 2, 2) != 42) return values;
  read_ifd(be(tiff, 4, 4));
  // Tag 0x8769 in IFD0 points to the Exif IFD, whose entries are added to the same map.
  if (values.count(0x8769)) read_ifd(values[0x8769]);
  return values;
}

TEST(SpriteSet, ExifNamesSrgbAndThePixelSize) {
  // Index 2 is the eXIf chunk, going by the chunk order the previous test requires.
  auto values = exif_values(png_chunks(read_file(sprite_path("moth")))[2].data);
  EXPECT_EQ(values[0xA001], 1u);  // ColorSpace: sRGB
  EXPECT_EQ(values[0xA002], 640u);
  EXPECT_EQ(values[0xA003], 440u);
}

// Each base sprite has exactly one eye cell, and hush has two. The blink sprite may differ only in
// those cells, and each must be one flat colour that matches the centre of one of its four
// neighbours.
TEST(SpriteSet, BlinkDiffersFromBaseOnlyInItsEyeCellsFilledWithTheBodyBeside) {
  for (auto species : kSpecies) {
    const std::string name(species);
    SCOPED_TRACE(name);
    Image base = load_sprite(name), shut = load_sprite(name + "-blink");
    std::set<std::pair<int, int>> eyes;
    for (int r = 0; r < kGridRows; ++r)
      for (int c = 0; c < kGridCols; ++c)
        if (is_eye_cell(base, c, r)) eyes.insert({c, r});
    EXPECT_EQ(eyes.size(), name == "hush" ? 2u : 1u);
    EXPECT_EQ(differing_cells(base, shut), eyes);

    for (auto [c, r] : eyes) {
      Rgb fill = rgb_at(shut, c * kCell, r * kCell);
      for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) ASSERT_EQ(rgb_at(shut, c * kCell + x, r * kCell + y), fill);
      bool beside = false;
      for (auto [dc, dr] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
        beside |= rgb_at(base, (c + dc) * kCell + 20, (r + dr) * kCell + 20) == fill;
      EXPECT_TRUE(beside) << "the shut eye is not the colour of a cell beside it";
    }
  }
}

TEST(SpriteSet, WalkImagesMoveTheFeetOrWhatTheLookNames) {
  // A species in `still` has byte-identical base and walk files. Any other species changes only
  // its bottom row unless it is listed in `more_than_feet`.
  const std::set<std::string> still = {"hush", "spark"};
  const std::set<std::string> more_than_feet = {"moth", "grub", "glitch", "spindle", "squall"};
  for (auto species : kSpecies) {
    const std::string name(species);
    SCOPED_TRACE(name);
    if (still.count(name)) {
      EXPECT_EQ(read_file(sprite_path(name)), read_file(sprite_path(name + "-walk")));
      continue;
    }
    // Compared by cell (its centre pixel): a moved foot also moves its outline into the row above.
    Image base = load_sprite(name), walk = load_sprite(name + "-walk");
    std::set<std::pair<int, int>> changed;
    for (int r = 0; r < kGridRows; ++r)
      for (int c = 0; c < kGridCols; ++c)
        if (!std::equal(base.at(c * kCell + 20, r * kCell + 20), base.at(c * kCell + 21, r * kCell + 20),
                        walk.at(c * kCell + 20, r * kCell + 20)))
          changed.insert({c, r});
    ASSERT_FALSE(changed.empty());
    if (!more_than_feet.count(name)) {
      for (auto [c, r] : changed) EXPECT_EQ(r, kGridRows - 1) << "cell " << c << "," << r;
    }
  }
}

// Only cells whose centre pixel is fully opaque count. The outline lies outside the cells, so it
// never reaches a centre 20 pixels in from the cell's edges.
TEST(SpriteSet, BaseFiguresSpanTheCellsOfTheirLooks) {
  // species -> first and last column, first and last row
  const std::map<std::string, std::tuple<int, int, int, int>> extents = {
      {"ember", {4, 12, 0, 10}},   {"sprout", {2, 11, 0, 10}}, {"puddle", {1, 14, 1, 10}},
      {"spark", {3, 12, 0, 10}},   {"boulder", {2, 12, 1, 10}}, {"breeze", {2, 14, 1, 10}},
      {"moth", {1, 14, 0, 10}},    {"grub", {2, 14, 5, 10}},   {"glitch", {2, 13, 4, 10}},
      {"beacon", {3, 11, 0, 10}},  {"spindle", {1, 14, 1, 10}}, {"quill", {1, 11, 1, 10}},
      {"hush", {2, 11, 1, 10}},    {"squall", {2, 14, 2, 9}},  {"anvil", {1, 13, 2, 10}},
      {"dart", {2, 14, 3, 10}},    {"mimic", {2, 11, 2, 10}}};
  ASSERT_EQ(extents.size(), kSpecies.size());
  for (const auto& [name, expected] : extents) {
    SCOPED_TRACE(name);
    Image img = load_sprite(name);
    int c0 = kGridCols, c1 = -1, r0 = kGridRows, r1 = -1;
    for (int r = 0; r < kGridRows; ++r)
      for (int c = 0; c < kGridCols; ++c)
        if (img.at(c * kCell + 20, r * kCell + 20)[3] == 255)
          c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
    EXPECT_EQ(std::make_tuple(c0, c1, r0, r1), expected);
  }
}

TEST(SpriteSet, EveryCellIsFlatExceptEyeCells) {
  for (const auto& name : all_sprite_names()) {
    SCOPED_TRACE(name);
    Image img = load_sprite(name);
    // Sleep figures start at pixel row 100, and 100 % 40 = 20, so their cells begin 20 pixels into
    // each grid row. The x origin of 80 is a multiple of 40, so columns still line up. The eye
    // check is skipped for sleep sprites because their eye is closed.
    const int offset = name.ends_with("-sleep") ? 100 % kCell : 0;  // lying half a cell higher
    for (int top = offset; top + kCell <= img.height; top += kCell)
      for (int left = 0; left < img.width; left += kCell) {
        if (img.at(left + 20, top + 20)[3] != 255) continue;
        if (offset == 0 && is_eye_cell(img, left / kCell, top / kCell)) continue;
        Rgb flat = rgb_at(img, left, top);
        for (int y = top; y < top + kCell; ++y)
          for (int x = left; x < left + kCell; ++x)
            if (!(rgb_at(img, x, y) == flat) || img.at(x, y)[3] != 255)
              FAIL() << "cell at pixel " << left << "," << top << " is not one flat colour";
      }
  }
}

TEST(SpriteSet, TranslucentPixelsAreTheBlackOutline) {
  for (const auto& name : all_sprite_names()) {
    SCOPED_TRACE(name);
    Image img = load_sprite(name);
    std::set<int> outline_alphas;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const std::uint8_t* p = img.at(x, y);
        if (p[3] == 0 || p[3] == 255) continue;
        ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0) << "at " << x << "," << y;
        outline_alphas.insert(p[3]);
      }
    // Every sprite must show both alphas, the single stroke and the overlap, and no others.
    EXPECT_EQ(outline_alphas, (std::set<int>{235, 253}));
  }
}

TEST(SpriteSet, SleepImagesShareOneLyingShapeWithAClosedEye) {
  Image reference = load_sprite("ember-sleep");
  for (auto species : kSpecies) {
    const std::string name = std::string(species) + "-sleep";
    SCOPED_TRACE(name);
    Image img = load_sprite(name);
    int x0 = img.width, x1 = -1, y0 = img.height, y1 = -1;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        if (img.at(x, y)[3] != reference.at(x, y)[3]) FAIL() << "the shape differs at " << x << "," << y;
        if (img.at(x, y)[3] == 255)
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    // Opaque pixels span x 80..639 and y 100..419, which is 14 columns by 8 rows of 40-pixel cells
    // placed at (80, 100).
    EXPECT_EQ(std::make_tuple(x0, x1, y0, y1), std::make_tuple(80, 639, 100, 419));
    // Pixels 160..199 × 260..299 are lying cell column 2, row 4. That cell must be solid black,
    // the closed eye.
    for (int y = 260; y < 300; ++y)
      for (int x = 160; x < 200; ++x) ASSERT_EQ(rgb_at(img, x, y), (Rgb{0, 0, 0})) << x << "," << y;
    // Shaded light on top and dark below: the second cell row against the seventh.
    auto lum = [](Rgb c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; };
    // Rec. 709 luma weights. The sample at y = 160 is in the lying shape's second cell row and the
    // one at y = 360 is in its seventh.
    EXPECT_GT(lum(rgb_at(img, 300, 160)), lum(rgb_at(img, 300, 360)));
  }
}

}  // namespace
}  // namespace sprites
