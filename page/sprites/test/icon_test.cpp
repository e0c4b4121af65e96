// The application icon bytes and the bundle icon files made from the same picture.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "sprite_files.hpp"

namespace sprites {
namespace {

using testing::be;
using testing::le;

// ICON_DIR is a path supplied by the build.
std::filesystem::path icon_path(const char* name) { return std::filesystem::path(ICON_DIR) / name; }

// Copies the raw bytes only when they are exactly 256·256·4 long; otherwise the Image stays as
// constructed. The first AppIcon test asserts that length, so a wrong-sized file fails there.
Image app_icon() {
  Bytes raw = read_file(icon_path("app_icon.rgba"));
  Image img(256, 256);
  if (raw.size() == img.rgba.size()) img.rgba = raw;
  return img;
}

TEST(AppIcon, FillsTheSquareWithTransparentCorners) {
  // 262144 = 256 × 256 pixels × 4 channels.
  ASSERT_EQ(read_file(icon_path("app_icon.rgba")).size(), 262144u);
  Image icon = app_icon();
  // Transparent corners together with a visible pixel on every edge row and column show that the
  // figure reaches all four sides of the square.
  for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}})
    EXPECT_EQ(icon.at(x, y)[3], 0) << x << "," << y;
  auto row_visible = [&](int y) {
    for (int x = 0; x < 256; ++x)
      if (icon.at(x, y)[3]) return true;
    return false;
  };
  auto column_visible = [&](int x) {
    for (int y = 0; y < 256; ++y)
      if (icon.at(x, y)[3]) return true;
    return false;
  };
  EXPECT_TRUE(row_visible(0));  // the flame's tip
  EXPECT_TRUE(row_visible(255));  // the feet
  EXPECT_TRUE(column_visible(0));
  EXPECT_TRUE(column_visible(255));
}

// Every translucent pixel must be pure black. The outline alphas here are 236 and 254, one above
// the 235 and 253 used by the sprites.
TEST(AppIcon, OutlineIsBlackAt236AndDenserWhereStrokesOverlap) {
  Image icon = app_icon();
  std::set<int> alphas;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const std::uint8_t* p = icon.at(x, y);
      if (p[3] == 0 || p[3] == 255) continue;
      ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0);
      alphas.insert(p[3]);
    }
  EXPECT_EQ(alphas, (std::set<int>{236, 254}));
}

TEST(BundleIcons, PngFilesHoldThePictureAtTheirSizes) {
  // Each size below 256 is only checked for dimensions and a transparent corner. The 256-pixel
  // file must equal the app icon byte for byte.
  const std::map<const char*, int> sizes = {{"32x32.png", 32}, {"128x128.png", 128}, {"128x128@2x.png", 256}};
  for (const auto& [name, size] : sizes) {
    SCOPED_TRACE(name);
    Image img = decode_png(read_file(icon_path(name)));
    EXPECT_EQ(img.width, size);
    EXPECT_EQ(img.height, size);
    EXPECT_EQ(img.at(0, 0)[3], 0);
  }
  EXPECT_EQ(decode_png(read_file(icon_path("128x128@2x.png"))).rgba, app_icon().rgba);
}

// The ICO header holds a reserved 0, type 1 and an image count, and is followed by 16-byte
// directory entries starting at byte 6.
TEST(BundleIcons, IcoIsAValidIconDirectory) {
  Bytes ico = read_file(icon_path("icon.ico"));
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(le(ico, 0, 2), 0u);
  EXPECT_EQ(le(ico, 2, 2), 1u);  // an icon, not a cursor
  const unsigned count = le(ico, 4, 2);
  ASSERT_EQ(count, 3u);
  std::set<int> sizes;
  for (unsigned i = 0; i < count; ++i) {
    std::size_t e = 6 + 16 * i;
    // A width or height byte of 0 stands for 256, because one byte can only hold up to 255.
    int w = ico.at(e) ? ico[e] : 256, h = ico.at(e + 1) ? ico[e + 1] : 256;
    std::uint32_t size = le(ico, e + 8, 4), offset = le(ico, e + 12, 4);
    // The range check comes before slicing, so a bad directory offset fails the test instead of
    // reading past the end.
    ASSERT_LE(offset + size, ico.size());
    Image img = decode_png(Bytes(ico.begin() + offset, ico.begin() + offset + size));
    EXPECT_EQ(img.width, w);
    EXPECT_EQ(img.height, h);
    EXPECT_EQ(le(ico, e + 6, 2), 32u);  // bits per pixel
    if (w == 256) {
      EXPECT_EQ(img.rgba, app_icon().rgba);
    }
    sizes.insert(w);
  }
  EXPECT_EQ(sizes, (std::set<int>{32, 128, 256}));
}

// An ICNS file starts with the "icns" magic and a big-endian total length. Then come elements of a
// 4-byte type, a length that includes its own 8-byte header, and the PNG data.
TEST(BundleIcons, IcnsIsAValidAppleIconFile) {
  Bytes icns = read_file(icon_path("icon.icns"));
  ASSERT_GE(icns.size(), 8u);
  EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
  EXPECT_EQ(be(icns, 4, 4), icns.size());
  const std::map<std::string, int> expected = {{"ic11", 32}, {"ic07", 128}, {"ic08", 256}};
  std::map<std::string, int> found;
  for (std::size_t pos = 8; pos < icns.size();) {
    std::string type(icns.begin() + pos, icns.begin() + pos + 4);
    std::uint32_t len = be(icns, pos + 4, 4);
    // Requiring len ≥ 8 keeps `pos` moving forward and keeps the PNG slice from having a negative
    // size.
    ASSERT_GE(len, 8u);
    ASSERT_LE(pos + len, icns.size());
    Image img = decode_png(Bytes(icns.begin() + pos + 8, icns.begin() + pos + len));
    found[type] = img.width;
    if (type == "ic08") {
      EXPECT_EQ(img.rgba, app_icon().rgba);
    }
    pos += len;
  }
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace sprites
