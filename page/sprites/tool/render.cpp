/*
 * Turns a Figure into pixels in three passes. The first fills each non-empty cell with its flat
 * colour. The second paints the smoothed eye disc over eye cells. The third lays the black outline
 * around the silhouette. In that last pass StrokeCounter counts overlapping strokes per pixel and
 * the count is mapped to an alpha value. Only pixels that no cell covered are touched, so the
 * outline always lies outside the figure.
 */
#include "render.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace sprites {

namespace {

constexpr Rgb kEyeCell{0x1F, 0x1F, 0x1F};
constexpr Rgb kEyeDisc{0xF4, 0xF4, 0xF4};
// Disc centre in pixels, measured inside one kCell-sized cell.
constexpr double kDiscCentreX = 13.0;  // from the cell's top-left corner
constexpr double kDiscCentreY = 12.0;
constexpr double kDiscRadius = 8.5;
// 8 x 8 = 64 subsamples per pixel; a pixel's coverage is the share of them that fall inside the
// disc.
constexpr int kSamples = 8;  // per axis, for the disc's smoothed edge

struct Rect {
  int x0, y0, x1, y1;  // half-open
};

// Counts how many outline strokes cover each pixel.
class StrokeCounter {
 public:
  StrokeCounter(int w, int h) : w_(w), h_(h), count_(static_cast<std::size_t>(w) * h, 0) {}
  // Clips the rectangle to the frame so strokes near its border never index outside count_; an
  // empty or inverted rectangle adds nothing.
  void add(Rect r) {
    r.x0 = std::max(r.x0, 0), r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, w_), r.y1 = std::min(r.y1, h_);
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x) ++count_[static_cast<std::size_t>(y) * w_ + x];
  }
  int at(int x, int y) const { return count_[static_cast<std::size_t>(y) * w_ + x]; }

 private:
  int w_, h_;
  std::vector<std::uint8_t> count_;
};

// Adds one stroke for every maximal straight run of cell edges between figure and ground.
void add_outline_strokes(const Figure& fig, StrokeCounter& strokes) {
  const int W = kOutlineWidth, C = kCell, ox = fig.origin_x, oy = fig.origin_y;
  // Horizontal edges: above (dr = -1) and below (dr = +1) each row.
  for (int dr : {-1, 1})
    for (int r = 0; r < fig.rows; ++r)
      for (int c = 0; c < fig.cols;) {
        // A run starts at a filled cell whose neighbour across the edge in direction dr is not
        // filled.
        if (!(fig.filled(c, r) && !fig.filled(c, r + dr))) {
          ++c;
          continue;
        }
        int end = c;
        while (fig.filled(end + 1, r) && !fig.filled(end + 1, r + dr)) ++end;
        // An edge above row r puts the stroke in the W pixels just above the cell's top; an edge
        // below puts it in the W pixels just under the cell's bottom.
        int y = dr < 0 ? oy + r * C - W : oy + (r + 1) * C;
        // The stroke reaches W past both ends. With C = 40, W = 10, ox = 0 and a run over cells
        // 2..4, it spans x 70 to 210, so it overlaps the perpendicular strokes in the corner
        // squares.
        strokes.add({ox + c * C - W, y, ox + (end + 1) * C + W, y + W});
        c = end + 1;
      }
  // Vertical edges: left (dc = -1) and right (dc = +1) of each column.
  for (int dc : {-1, 1})
    for (int c = 0; c < fig.cols; ++c)
      for (int r = 0; r < fig.rows;) {
        if (!(fig.filled(c, r) && !fig.filled(c + dc, r))) {
          ++r;
          continue;
        }
        int end = r;
        while (fig.filled(c, end + 1) && !fig.filled(c + dc, end + 1)) ++end;
        // As for the horizontal edges, left strokes sit in the W pixels before the column and
        // right strokes in the W pixels after it.
        int x = dc < 0 ? ox + c * C - W : ox + (c + 1) * C;
        strokes.add({x, oy + r * C - W, x + W, oy + (end + 1) * C + W});
        r = end + 1;
      }
}

std::uint8_t blend(std::uint8_t from, std::uint8_t to, double t) {
  // Linear interpolation, rounded; t between 0 and 1 keeps the result between from and to.
  return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
}

void draw_eye(Image& img, int cx, int cy) {
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      int inside = 0;
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          double px = x + (sx + 0.5) / kSamples - kDiscCentreX;
          double py = y + (sy + 0.5) / kSamples - kDiscCentreY;
          if (px * px + py * py <= kDiscRadius * kDiscRadius) ++inside;
        }
      // t = 0 leaves the eye cell colour and t = 1 gives the disc colour; pixels on the disc edge
      // get a mix.
      double t = static_cast<double>(inside) / (kSamples * kSamples);
      int px = cx + x, py = cy + y;
      // Pixels outside the frame are skipped one by one, so an eye cell partly outside the frame
      // is still drawn where it is visible.
      if (px < 0 || py < 0 || px >= img.width || py >= img.height) continue;
      img.set(px, py,
              {blend(kEyeCell.r, kEyeDisc.r, t), blend(kEyeCell.g, kEyeDisc.g, t),
               blend(kEyeCell.b, kEyeDisc.b, t)},
              255);
    }
}

}  // namespace

Image render(const Figure& fig, std::uint8_t outline_alpha, int width, int height) {
  Image img(width, height);
  std::vector<bool> solid(static_cast<std::size_t>(width) * height, false);

  for (int r = 0; r < fig.rows; ++r)
    for (int c = 0; c < fig.cols; ++c) {
      const Cell& cell = fig.at(c, r);
      if (cell.kind == CellKind::Empty) continue;
      int x0 = fig.origin_x + c * kCell, y0 = fig.origin_y + r * kCell;
      for (int y = std::max(y0, 0); y < std::min(y0 + kCell, height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x0 + kCell, width); ++x) {
          img.set(x, y, cell.colour, 255);
          solid[static_cast<std::size_t>(y) * width + x] = true;
        }
      // The eye is drawn after the flat fill, so it overwrites the whole cell.
      if (cell.kind == CellKind::Eye) draw_eye(img, x0, y0);
    }

  // Alpha after n overlapping strokes, n = 0..4.
  std::array<std::uint8_t, 5> alpha_for{};
  // With outline_alpha 235, n = 0 gives 0, n = 1 gives 235 and n = 2 gives round(255 * (1 -
  // (20/255)^2)) = 253.
  for (int n = 0; n < 5; ++n)
    alpha_for[n] = static_cast<std::uint8_t>(
        std::lround(255.0 * (1.0 - std::pow(1.0 - outline_alpha / 255.0, n))));

  StrokeCounter strokes(width, height);
  add_outline_strokes(fig, strokes);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int n = strokes.at(x, y);
      // Pixels covered by a cell keep their colour, so strokes never darken the figure itself.
      if (n == 0 || solid[static_cast<std::size_t>(y) * width + x]) continue;
      // More than four overlapping strokes use the four-stroke alpha.
      img.set(x, y, {0, 0, 0}, alpha_for[std::min(n, 4)]);
    }
  return img;
}

}  // namespace sprites
