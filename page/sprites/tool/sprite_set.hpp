#pragma once
// The whole sprite set, built from the drawing sources: 17 species x base, -walk, -blink,
// -sleep, and spindle-hang.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "image.hpp"
#include "species_art.hpp"

namespace sprites {

// The page's species: the ten common ones, then the seven rare ones.
inline constexpr std::array<std::string_view, 17> kSpecies = {
    "ember", "sprout", "puddle", "spark",  "boulder", "breeze", "moth",  "grub",  "glitch",
    "beacon", "spindle", "quill", "hush", "squall",  "anvil",  "dart", "mimic"};

inline constexpr std::array<std::string_view, 4> kVariants = {"", "-walk", "-blink", "-sleep"};

struct NamedImage {
  std::string name;  // file stem, e.g. "moth-walk"
  Image image;
};

struct SpriteSet {
  std::vector<SpeciesArt> species;  // in kSpecies order
  std::vector<NamedImage> images;   // per species its four variants in kVariants order; then spindle-hang
};

// Reads every species source and the shared lying shape from `source_dir` and draws the set.
// Throws SourceError naming each drawing that breaks a rule (edge cells, eyes).
SpriteSet build_sprite_set(const std::filesystem::path& source_dir);

}  // namespace sprites
