#include "text_utf8.hpp"

namespace vorn {
namespace {

// Length of the well-formed sequence starting at `at`, or the length of its maximal invalid
// prefix negated (at least 1), following the Unicode table of well-formed byte sequences.
int sequence_length(std::string_view s, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  int need;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) need = 1;
  else if (lead == 0xE0) { need = 2; low = 0xA0; }
  else if (lead == 0xED) { need = 2; high = 0x9F; }
  else if (lead >= 0xE1 && lead <= 0xEF) need = 2;
  else if (lead == 0xF0) { need = 3; low = 0x90; }
  else if (lead == 0xF4) { need = 3; high = 0x8F; }
  else if (lead >= 0xF1 && lead <= 0xF3) need = 3;
  else return -1;
  for (int k = 1; k <= need; ++k) {
    if (at + k >= s.size()) return -k;
    unsigned char c = byte(at + k);
    unsigned char lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
    if (c < lo || c > hi) return -k;
  }
  return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    // ASCII runs are the common case in agent files.
    if (static_cast<unsigned char>(bytes[at]) < 0x80) { ++at; continue; }
    int length = sequence_length(bytes, at);
    if (length < 0) return false;
    at += static_cast<std::size_t>(length);
  }
  return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    int length = sequence_length(bytes, at);
    if (length > 0) {
      text.append(bytes.substr(at, static_cast<std::size_t>(length)));
      at += static_cast<std::size_t>(length);
    } else {
      text += "\xEF\xBF\xBD";
      at += static_cast<std::size_t>(-length);
    }
  }
  return text;
}

}  // namespace vorn
