/*
 * Helpers the tests share for reading committed files. sprite_path and load_sprite find and decode
 * a sprite by name under SPRITE_DIR, png_chunks splits a PNG byte stream into typed chunks, and be
 * and le read unsigned integers of n bytes in big- or little-endian order, using bounds-checked
 * access.
 */
#pragma once
// Reading the committed sprite and icon files for the tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "image.hpp"
#include "png_file.hpp"

namespace sprites::testing {

inline std::filesystem::path sprite_path(const std::string& name) {
  return std::filesystem::path(SPRITE_DIR) / (name + ".png");
}

inline Image load_sprite(const std::string& name) { return decode_png(read_file(sprite_path(name))); }

struct Chunk {
  std::string type;
  std::vector<std::uint8_t> data;
};

// The chunks of a PNG file in file order (the signature is checked, CRCs are not).
inline std::vector<Chunk> png_chunks(const Bytes& png) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<Chunk> chunks;
  if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) return chunks;
  std::size_t pos = 8;
  // Each chunk has a 4-byte length, a 4-byte type, its data and a 4-byte CRC, so it takes 12 + len
  // bytes. A truncated chunk ends the walk, and the chunks read so far are returned.
  while (pos + 12 <= png.size()) {
    std::uint32_t len = (png[pos] << 24) | (png[pos + 1] << 16) | (png[pos + 2] << 8) | png[pos + 3];
    if (pos + 12 + len > png.size()) break;
    Chunk c{std::string(png.begin() + pos + 4, png.begin() + pos + 8),
            Bytes(png.begin() + pos + 8, png.begin() + pos + 8 + len)};
    chunks.push_back(std::move(c));
    pos += 12 + len;
  }
  return chunks;
}

inline std::uint32_t be(const Bytes& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  // For the bytes {0x01, 0x02}, be(b, 0, 2) gives 0x0102 = 258 and le(b, 0, 2) gives 0x0201 = 513.
  for (int i = 0; i < n; ++i) v = (v << 8) | b.at(at + i);
  return v;
}
inline std::uint32_t le(const Bytes& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b.at(at + i);
  return v;
}

}  // namespace sprites::testing
