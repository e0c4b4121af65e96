#pragma once
// The application icon and the bundle icon files made from it.
#include <vector>

#include "image.hpp"
#include "png_file.hpp"

namespace sprites {

constexpr int kAppIconSize = 256;

// Stretches the non-transparent extent of `figure` (outline included) to fill a square, so the
// figure's top touches the top edge and its feet the bottom edge. Nearest-pixel sampling keeps
// the cells flat.
Image fill_square(const Image& figure, int size = kAppIconSize);

// Shrinks a square picture by a whole factor, averaging colours weighted by alpha.
Image shrink(const Image& img, int size);

struct IconEntry {
  int size;   // pixels a side
  Bytes png;  // the picture at that size as PNG
};

// A Windows .ico holding each entry as a PNG image.
Bytes ico_file(const std::vector<IconEntry>& entries);

// An Apple .icns holding each entry as a PNG element (32, 128 and 256 pixels are supported).
Bytes icns_file(const std::vector<IconEntry>& entries);

}  // namespace sprites
