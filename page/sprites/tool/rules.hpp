#pragma once
// The drawing rules that derive images from others and check a drawing against the look.
#include <string>
#include <string_view>
#include <vector>

#include "species_art.hpp"

namespace sprites {

// The lying shape every species sleeps in, in colour roles rather than colours:
// '#' border, 'L' light, 'M' main body, 'D' dark, 'K' the closed eye (black).
struct SleepShape {
  int cols = 0, rows = 0;
  std::string cells;  // row-major role symbols
};

// The sleeping figure lies half a cell above the standing grid, its left end at column 2.
constexpr int kSleepOriginX = 2 * kCell;
constexpr int kSleepOriginY = 100;

SleepShape parse_sleep_shape(std::string_view text, const std::string& origin);

// The base figure with its eyes shut: each eye cell takes the body colour beside it
// (left, right, above, below, the first that is a body colour).
Figure blink(const Figure& base, const Legend& legend);

// The shared lying shape in the species' colours: main = its most used body colour,
// light and dark = its lightest and darkest body colours.
Figure sleep(const SleepShape& shape, const Legend& legend);

// Edge cells (next to an empty cell or the frame's edge) that are neither the border colour
// nor an accent; each problem names the cell.
std::vector<std::string> border_problems(const Figure& fig, const Legend& legend);

int eye_count(const Figure& fig);

}  // namespace sprites
