#pragma once
// Turns a cell figure into pixels: flat cells, the smoothed eye disc and the outline.
#include <cstdint>

#include "figure.hpp"

namespace sprites {

constexpr int kOutlineWidth = kCell / 4;  // 10 pixels, outside the silhouette
constexpr std::uint8_t kSpriteOutlineAlpha = 235;

// Draws `fig` on a transparent frame of `width` x `height` pixels. The outline is made of one
// straight stroke per run of edge, extended by its width at both ends, so strokes overlap at the
// corners and come out denser there (two strokes of alpha a give 255 * (1 - (1 - a/255)^2)).
// Whatever falls outside the frame is cut off.
Image render(const Figure& fig, std::uint8_t outline_alpha = kSpriteOutlineAlpha,
             int width = kFrameWidth, int height = kFrameHeight);

}  // namespace sprites
