#pragma once
// PNG encoding and decoding with libpng: 8-bit RGBA, not interlaced, with exactly the chunks
// IHDR, sRGB (perceptual), eXIf (colour space and pixel size), IDAT, IEND.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "image.hpp"

namespace sprites {

using Bytes = std::vector<std::uint8_t>;

struct PngError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A big-endian TIFF block: IFD0 pointing at an Exif IFD with ColorSpace = sRGB and the
// pixel dimensions.
Bytes exif_block(int width, int height);

Bytes encode_png(const Image& img);
Image decode_png(const Bytes& png);

Bytes read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace sprites
