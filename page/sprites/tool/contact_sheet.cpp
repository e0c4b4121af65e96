#include "contact_sheet.hpp"

#include <cmath>

#include "figure.hpp"

namespace sprites {

namespace {

constexpr int kShrink = 4;
constexpr int kTileW = kFrameWidth / kShrink, kTileH = kFrameHeight / kShrink;
constexpr int kGap = 10;
constexpr int kPitchX = kTileW + kGap, kPitchY = kTileH + kGap;
constexpr int kColumns = 9;  // two species of four images, then the extras

void checkerboard(Image& img) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      std::uint8_t v = ((x / 8 + y / 8) % 2) ? 0xC8 : 0xDC;
      img.set(x, y, {v, v, v}, 255);
    }
}

// Draws `src` shrunk by `factor` with its top-left at (dx, dy), blended over what is there.
void paste(Image& dst, const Image& src, int dx, int dy, int factor) {
  for (int v = 0; v < src.height / factor; ++v)
    for (int u = 0; u < src.width / factor; ++u) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int y = v * factor; y < (v + 1) * factor; ++y)
        for (int x = u * factor; x < (u + 1) * factor; ++x) {
          const std::uint8_t* p = src.at(x, y);
          double pa = p[3] / 255.0;
          r += p[0] * pa, g += p[1] * pa, b += p[2] * pa, a += pa;
        }
      const double n = factor * factor;
      r /= n, g /= n, b /= n, a /= n;
      std::uint8_t* q = dst.at(dx + u, dy + v);
      q[0] = static_cast<std::uint8_t>(std::lround(r + q[0] * (1 - a)));
      q[1] = static_cast<std::uint8_t>(std::lround(g + q[1] * (1 - a)));
      q[2] = static_cast<std::uint8_t>(std::lround(b + q[2] * (1 - a)));
    }
}

// A thin frame so that the extent of each image can be seen.
void frame(Image& dst, int x0, int y0, int w, int h) {
  constexpr Rgb kGrey{0x90, 0x90, 0x90};
  for (int x = x0 - 1; x <= x0 + w; ++x) {
    dst.set(x, y0 - 1, kGrey, 255);
    dst.set(x, y0 + h, kGrey, 255);
  }
  for (int y = y0 - 1; y <= y0 + h; ++y) {
    dst.set(x0 - 1, y, kGrey, 255);
    dst.set(x0 + w, y, kGrey, 255);
  }
}

}  // namespace

Image contact_sheet(const SpriteSet& set, const Image& app_icon) {
  const int species = static_cast<int>(set.species.size());
  const int rows = (species + 1) / 2;
  Image sheet(kGap + kColumns * kPitchX + app_icon.width, kGap + rows * kPitchY);
  checkerboard(sheet);

  for (int i = 0; i < species * 4; ++i) {
    int s = i / 4, variant = i % 4;
    int x = kGap + ((s % 2) * 4 + variant) * kPitchX, y = kGap + (s / 2) * kPitchY;
    frame(sheet, x, y, kTileW, kTileH);
    paste(sheet, set.images[i].image, x, y, kShrink);
  }
  // The extras: spindle-hang in the last column beside spindle's row, the icon at full size.
  int extra_x = kGap + 8 * kPitchX;
  for (std::size_t i = static_cast<std::size_t>(species) * 4; i < set.images.size(); ++i) {
    int y = kGap + 5 * kPitchY;
    frame(sheet, extra_x, y, kTileW, kTileH);
    paste(sheet, set.images[i].image, extra_x, y, kShrink);
  }
  frame(sheet, extra_x, kGap, app_icon.width, app_icon.height);
  paste(sheet, app_icon, extra_x, kGap, 1);
  return sheet;
}

}  // namespace sprites
