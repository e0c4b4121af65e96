#pragma once
// The drawing source of one species: its colour legend and its cell maps, read from text.
//
// File format (one file per species, see page/sprites/src/):
//   # a comment line
//   legend
//     # = #9E330D border        one border colour: the figure's edge cells, its darkest colour
//     o = #FF873D body          body colours, the most used first
//     K = #000000 accent        marks such as a nose, a beak or a spot; allowed on the edge
//   base
//     |................|        11 rows of 16 cells; '.' is empty, '@' an eye cell
//   walk
//     10 |....#....#......|     rows that differ from the base map, by row number
//     (or the single word "same": the walk image is the base image)
//   hang
//     |................|        a full map (spindle only)
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "figure.hpp"

namespace sprites {

enum class Role { Border, Body, Accent };

struct LegendEntry {
  char symbol = 0;
  Rgb colour{};
  Role role = Role::Body;
};

struct Legend {
  std::vector<LegendEntry> entries;

  const LegendEntry* find(char symbol) const;
  Rgb border() const;
  std::vector<Rgb> body() const;  // in legend order, the most used first
};

struct SpeciesArt {
  std::string name;
  Legend legend;
  Figure base;
  Figure walk;
  bool walk_is_base = false;  // "same": the walk image is the base image, byte for byte
  std::optional<Figure> hang;
};

// A source text that cannot be read; the message names the file and line.
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Reads one species source; `origin` names it in error messages.
SpeciesArt parse_species(std::string_view text, const std::string& name, const std::string& origin);

}  // namespace sprites
