#pragma once
#include <cstdint>

namespace framework {

// A borrowed RGBA image: 4 bytes a pixel (red, green, blue, alpha), rows from the top.
struct Image {
  const std::uint8_t* rgba = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

}  // namespace framework
