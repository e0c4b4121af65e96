#pragma once
// A figure as cells: the grid that every sprite is drawn on, placed at a pixel origin.
#include <string>
#include <vector>

#include "image.hpp"

namespace sprites {

constexpr int kCell = 40;     // pixels per grid cell
constexpr int kGridCols = 16;
constexpr int kGridRows = 11;
constexpr int kFrameWidth = kCell * kGridCols;   // 640
constexpr int kFrameHeight = kCell * kGridRows;  // 440

enum class CellKind { Empty, Colour, Eye };

struct Cell {
  CellKind kind = CellKind::Empty;
  Rgb colour{};
  char symbol = '.';  // the character the source map used, for messages and rules
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct Figure {
  int cols = 0;
  int rows = 0;
  int origin_x = 0;  // pixel position of cell (0, 0)'s top-left corner in the frame
  int origin_y = 0;
  std::vector<Cell> cells;  // row-major

  Figure() = default;
  Figure(int c, int r, int ox = 0, int oy = 0)
      : cols(c), rows(r), origin_x(ox), origin_y(oy), cells(static_cast<std::size_t>(c) * r) {}

  bool inside(int c, int r) const { return c >= 0 && r >= 0 && c < cols && r < rows; }
  Cell& at(int c, int r) { return cells[static_cast<std::size_t>(r) * cols + c]; }
  const Cell& at(int c, int r) const { return cells[static_cast<std::size_t>(r) * cols + c]; }
  bool filled(int c, int r) const { return inside(c, r) && at(c, r).kind != CellKind::Empty; }
};

}  // namespace sprites
