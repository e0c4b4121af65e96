/*
 * Builds the whole sprite set from a source directory. It reads the shared sleep shape, then every
 * species named in kSpecies, checks each drawing and renders four images for each species.
 * Problems found by the checks are gathered across all species and thrown together as one
 * SourceError, so a run reports all of them at once. Parse errors still stop at the first one.
 */
#include "sprite_set.hpp"

#include "png_file.hpp"
#include "render.hpp"
#include "rules.hpp"

namespace sprites {

namespace {

std::string read_text(const std::filesystem::path& path) {
  Bytes bytes = read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

void check_drawing(const std::string& name, const Figure& fig, const Legend& legend,
                   int expected_eyes, std::vector<std::string>& problems) {
  for (const auto& p : border_problems(fig, legend)) problems.push_back(name + ": " + p);
  int eyes = eye_count(fig);
  if (eyes != expected_eyes)
    problems.push_back(name + ": " + std::to_string(eyes) + " eye cells, expected " +
                       std::to_string(expected_eyes));
}

}  // namespace

SpriteSet build_sprite_set(const std::filesystem::path& source_dir) {
  SpriteSet set;
  const auto sleep_path = source_dir / "sleep.txt";
  const SleepShape lying = parse_sleep_shape(read_text(sleep_path), sleep_path.string());

  std::vector<std::string> problems;
  for (std::string_view species : kSpecies) {
    const std::string name(species);
    const auto path = source_dir / (name + ".txt");
    SpeciesArt art = parse_species(read_text(path), name, path.string());
    // Every body colour must be at least as light as the border colour.
    for (Rgb body : art.legend.body())
      if (luminance(body) < luminance(art.legend.border()))
        problems.push_back(name + ": a body colour is darker than the border colour");
    // Only hush expects two eye cells; every other species expects one, and hang maps must have
    // none.
    const int eyes = name == "hush" ? 2 : 1;
    check_drawing(name, art.base, art.legend, eyes, problems);
    check_drawing(name + "-walk", art.walk, art.legend, eyes, problems);
    if (art.hang) check_drawing(name + "-hang", *art.hang, art.legend, 0, problems);

    set.images.push_back({name, render(art.base)});
    // With 'same' the walk image is rendered from the base figure.
    set.images.push_back({name + "-walk", render(art.walk_is_base ? art.base : art.walk)});
    set.images.push_back({name + "-blink", render(blink(art.base, art.legend))});
    set.images.push_back({name + "-sleep", render(sleep(lying, art.legend))});
    set.species.push_back(std::move(art));
  }
  // The species at index 10 of kSpecies must have a hang map, and a missing one is reported under
  // the name spindle.
  if (!set.species[10].hang) problems.push_back("spindle: the hang map is missing");
  if (!problems.empty()) {
    std::string all;
    for (const auto& p : problems) all += p + "\n";
    throw SourceError(all);
  }
  // The hang image is added only after every check has passed, as the last image.
  set.images.push_back({"spindle-hang", render(*set.species[10].hang)});
  return set;
}

}  // namespace sprites
