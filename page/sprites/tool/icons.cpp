/*
 * Turns a rendered figure into icon pictures and packs already-encoded PNG icons into Windows .ico
 * and Apple .icns containers. fill_square crops a picture to its visible bounds and stretches that
 * box to a square by nearest sampling. shrink box-averages a square picture by a whole factor,
 * weighting colour by alpha. ico_file and icns_file only write headers and directories around each
 * entry's png bytes, the first little-endian and the second big-endian.
 */
#include "icons.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sprites {

namespace {

// Low byte first. put32le builds on it by writing the low 16 bits before the high 16 bits.
void put16le(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32le(Bytes& b, std::uint32_t v) {
  put16le(b, v & 0xFFFF);
  put16le(b, v >> 16);
}
void put32be(Bytes& b, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

// Width and height are scaled separately, so a box that is not square is stretched to fill the
// whole square. Sampling at pixel centres keeps sx within x0..x1: with w = 560 and size 256, u = 0
// reads x0 + 1 and u = 255 reads x0 + 558.
Image fill_square(const Image& figure, int size) {
  int x0 = figure.width, y0 = figure.height, x1 = -1, y1 = -1;
  for (int y = 0; y < figure.height; ++y)
    for (int x = 0; x < figure.width; ++x)
      if (figure.at(x, y)[3] != 0) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  // With no visible pixel, x1 stays -1 and there is no box to scale.
  if (x1 < 0) throw std::invalid_argument("the figure is empty");
  const double w = x1 - x0 + 1, h = y1 - y0 + 1;
  Image out(size, size);
  for (int v = 0; v < size; ++v)
    for (int u = 0; u < size; ++u) {
      int sx = x0 + static_cast<int>((u + 0.5) * w / size);
      int sy = y0 + static_cast<int>((v + 0.5) * h / size);
      std::copy_n(figure.at(sx, sy), 4, out.at(u, v));
    }
  return out;
}

Image shrink(const Image& img, int size) {
  if (img.width != img.height || size <= 0 || img.width % size != 0)
    throw std::invalid_argument("shrink needs a square picture and a whole factor");
  const int f = img.width / size;
  Image out(size, size);
  for (int v = 0; v < size; ++v)
    for (int u = 0; u < size; ++u) {
      double r = 0, g = 0, b = 0, a = 0;
      for (int y = v * f; y < (v + 1) * f; ++y)
        for (int x = u * f; x < (u + 1) * f; ++x) {
          const std::uint8_t* p = img.at(x, y);
          // Colour is weighted by alpha so that transparent pixels do not darken the edges. Two
          // red pixels (200, alpha 255) and two transparent ones at factor 2 give red 200 and
          // alpha lround(510 / 4) = 128.
          r += p[0] * p[3], g += p[1] * p[3], b += p[2] * p[3], a += p[3];
        }
      std::uint8_t* q = out.at(u, v);
      // A fully transparent block leaves the colour channels as the Image was constructed.
      if (a > 0) {
        q[0] = static_cast<std::uint8_t>(std::lround(r / a));
        q[1] = static_cast<std::uint8_t>(std::lround(g / a));
        q[2] = static_cast<std::uint8_t>(std::lround(b / a));
      }
      q[3] = static_cast<std::uint8_t>(std::lround(a / (f * f)));
    }
  return out;
}

Bytes ico_file(const std::vector<IconEntry>& entries) {
  Bytes out;
  put16le(out, 0);  // reserved
  put16le(out, 1);  // type: icon
  put16le(out, static_cast<unsigned>(entries.size()));
  // Image data begins right after the 6-byte header and the 16-byte directory entries. With three
  // entries, the first PNG starts at byte 54.
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
  for (const auto& e : entries) {
    if (e.size < 1 || e.size > 256) throw std::invalid_argument("an .ico image is 1 to 256 pixels");
    out.push_back(static_cast<std::uint8_t>(e.size == 256 ? 0 : e.size));  // 0 means 256
    out.push_back(static_cast<std::uint8_t>(e.size == 256 ? 0 : e.size));
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    put16le(out, 1);   // colour planes
    put16le(out, 32);  // bits per pixel
    put32le(out, static_cast<std::uint32_t>(e.png.size()));
    put32le(out, offset);
    offset += static_cast<std::uint32_t>(e.png.size());
  }
  // The PNGs are written in entry order, which is the same order the offsets were added up in.
  for (const auto& e : entries) out.insert(out.end(), e.png.begin(), e.png.end());
  return out;
}

Bytes icns_file(const std::vector<IconEntry>& entries) {
  Bytes body;
  for (const auto& e : entries) {
    // Only 32, 128 and 256 pixels have an element type here. Any other size throws before anything
    // is written.
    const char* type = e.size == 32 ? "ic11" : e.size == 128 ? "ic07" : e.size == 256 ? "ic08" : nullptr;
    if (!type) throw std::invalid_argument("no .icns element for " + std::to_string(e.size) + " pixels");
    body.insert(body.end(), type, type + 4);
    put32be(body, static_cast<std::uint32_t>(e.png.size() + 8));
    body.insert(body.end(), e.png.begin(), e.png.end());
  }
  Bytes out = {'i', 'c', 'n', 's'};
  put32be(out, static_cast<std::uint32_t>(body.size() + 8));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

}  // namespace sprites
