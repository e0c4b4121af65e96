#pragma once
// One picture of the whole set for a person to look at: two species a row, each as base, walk,
// blink and sleep at a quarter of their size on a checkerboard, the extras in the last column.
#include "image.hpp"
#include "sprite_set.hpp"

namespace sprites {

Image contact_sheet(const SpriteSet& set, const Image& app_icon);

}  // namespace sprites
