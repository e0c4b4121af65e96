/*
 * Parses the shared sleeping shape and derives the blink and sleep figures from a species' legend.
 * It also checks that a drawing's edge cells and eye count follow the look. The parser and the
 * derivations throw SourceError on bad input. border_problems returns its findings as messages, so
 * a caller can collect them across many drawings before failing.
 */
#include "rules.hpp"

#include <algorithm>
#include <sstream>

namespace sprites {

namespace {

bool is_body(const Cell& cell, const Legend& legend) {
  if (cell.kind != CellKind::Colour) return false;
  const LegendEntry* e = legend.find(cell.symbol);
  return e && e->role == Role::Body;
}

}  // namespace

SleepShape parse_sleep_shape(std::string_view text, const std::string& origin) {
  SleepShape shape;
  std::istringstream in{std::string(text)};
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    auto first = line.find_first_not_of(" \t");
    // Only indented lines are map rows. Lines that are all blank, or that start at column 0, are
    // skipped, so comments and headings need no marker of their own.
    if (first == std::string::npos || first == 0) continue;  // blank, comment or heading
    // The trailing '\r' is trimmed too, so CRLF files parse the same.
    auto last = line.find_last_not_of(" \t\r");
    std::string row = line.substr(first, last - first + 1);
    if (row.size() < 2 || row.front() != '|' || row.back() != '|')
      throw SourceError(origin + ":" + std::to_string(line_no) + ": expected a map row '|...|'");
    row = row.substr(1, row.size() - 2);
    // The first row sets the width, and every later row must match it.
    if (shape.rows > 0 && static_cast<int>(row.size()) != shape.cols)
      throw SourceError(origin + ":" + std::to_string(line_no) + ": rows differ in width");
    if (row.find_first_not_of(".#LMDK") != std::string::npos)
      throw SourceError(origin + ":" + std::to_string(line_no) + ": roles are . # L M D K");
    shape.cols = static_cast<int>(row.size());
    shape.cells += row;
    ++shape.rows;
  }
  if (shape.rows == 0) throw SourceError(origin + ": no map rows");
  // Positions outside the grid count as empty, so every cell on the map's outer rim is an edge
  // cell.
  auto role = [&](int c, int r) {
    bool in = c >= 0 && r >= 0 && c < shape.cols && r < shape.rows;
    return in ? shape.cells[static_cast<std::size_t>(r) * shape.cols + c] : '.';
  };
  for (int r = 0; r < shape.rows; ++r)
    for (int c = 0; c < shape.cols; ++c) {
      char here = role(c, r);
      bool edge = role(c - 1, r) == '.' || role(c + 1, r) == '.' || role(c, r - 1) == '.' ||
                  role(c, r + 1) == '.';
      // Any non-empty edge cell must be '#'. For example, an 'M' in row 0 fails because the row
      // above it is outside the map.
      if (here != '.' && here != '#' && edge)
        throw SourceError(origin + ": edge cell at column " + std::to_string(c) + ", row " +
                          std::to_string(r) + " is not the border");
    }
  return shape;
}

Figure blink(const Figure& base, const Legend& legend) {
  Figure out = base;
  static constexpr int kNeighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (int r = 0; r < base.rows; ++r)
    for (int c = 0; c < base.cols; ++c) {
      if (base.at(c, r).kind != CellKind::Eye) continue;
      bool shut = false;
      // Neighbours are tried left, right, above, below, and the first body-colour cell wins.
      for (const auto& d : kNeighbours) {
        int nc = c + d[0], nr = r + d[1];
        if (base.inside(nc, nr) && is_body(base.at(nc, nr), legend)) {
          // The whole neighbour cell is copied, symbol included, so the shut eye becomes an
          // ordinary body cell.
          out.at(c, r) = base.at(nc, nr);
          shut = true;
          break;
        }
      }
      if (!shut)
        throw SourceError("eye at column " + std::to_string(c) + ", row " + std::to_string(r) +
                          " has no body colour beside it");
    }
  return out;
}

Figure sleep(const SleepShape& shape, const Legend& legend) {
  std::vector<Rgb> body = legend.body();
  if (body.empty()) throw SourceError("a species without body colours cannot sleep");
  auto by_light = [](Rgb a, Rgb b) { return luminance(a) < luminance(b); };
  // main is the first body colour in legend order. light and dark are chosen by luminance, and on
  // ties the first such colour in the legend is taken.
  const Rgb main = body.front();
  const Rgb light = *std::max_element(body.begin(), body.end(), by_light);
  const Rgb dark = *std::min_element(body.begin(), body.end(), by_light);

  Figure fig(shape.cols, shape.rows, kSleepOriginX, kSleepOriginY);
  for (int r = 0; r < shape.rows; ++r)
    for (int c = 0; c < shape.cols; ++c) {
      char role = shape.cells[static_cast<std::size_t>(r) * shape.cols + c];
      // The role letter becomes the cell's symbol; for '.' the default branch turns the cell into
      // an empty Cell.
      Cell cell{CellKind::Colour, {}, role};
      switch (role) {
        case '#': cell.colour = legend.border(); break;
        case 'L': cell.colour = light; break;
        case 'M': cell.colour = main; break;
        case 'D': cell.colour = dark; break;
        // 'K' is a Colour cell, not an Eye, so a sleeping figure has no eye cells.
        case 'K': cell.colour = {0, 0, 0}; break;
        default: cell = {}; break;
      }
      fig.at(c, r) = cell;
    }
  return fig;
}

std::vector<std::string> border_problems(const Figure& fig, const Legend& legend) {
  std::vector<std::string> problems;
  for (int r = 0; r < fig.rows; ++r)
    for (int c = 0; c < fig.cols; ++c) {
      const Cell& cell = fig.at(c, r);
      if (cell.kind == CellKind::Empty) continue;
      bool edge = !fig.filled(c - 1, r) || !fig.filled(c + 1, r) || !fig.filled(c, r - 1) ||
                  !fig.filled(c, r + 1);
      if (!edge) continue;
      // Eye cells, and colour cells whose symbol has no legend entry, have no entry here and so
      // are always reported when they sit on the edge.
      const LegendEntry* e = cell.kind == CellKind::Colour ? legend.find(cell.symbol) : nullptr;
      if (e && (e->role == Role::Border || e->role == Role::Accent)) continue;
      problems.push_back("edge cell '" + std::string(1, cell.symbol) + "' at column " +
                         std::to_string(c) + ", row " + std::to_string(r) +
                         " is not the border colour");
    }
  return problems;
}

// Counts eye cells over every cell of the figure.
int eye_count(const Figure& fig) {
  return static_cast<int>(std::count_if(fig.cells.begin(), fig.cells.end(),
                                        [](const Cell& c) { return c.kind == CellKind::Eye; }));
}

}  // namespace sprites
