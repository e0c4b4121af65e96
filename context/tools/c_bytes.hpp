#pragma once
// Writing bytes as the body of a C array initializer, for compiled-in data.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string_view>

inline void write_c_bytes(std::ostream& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    const char item[] = {'0', 'x', kHex[b >> 4], kHex[b & 15], ','};
    out.write(item, sizeof item);
    if (i % 24 == 23) out.put('\n');
  }
}
