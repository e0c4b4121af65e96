// Semantic Versioning 2.0.0 texts: MAJOR.MINOR.PATCH[-PRE.RELEASE][+BUILD.META].
#include <charconv>

#include "context/config.hpp"

namespace context {
namespace {

// Plain ASCII range checks, independent of the locale.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// A numeric part: digits only, no leading zero unless it is "0", within 64 bits.
std::optional<std::uint64_t> numeric_part(std::string_view text) {
  // Rejects the empty text and leading zeros such as "01" while still accepting "0".
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  // from_chars fails on a non-digit start or a value above the 64-bit maximum; the end check then
  // rejects trailing characters, as in "1a".
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Dot-separated non-empty identifiers of [0-9A-Za-z-]; in a pre-release a purely numeric one may
// not have a leading zero.
bool valid_identifiers(std::string_view text, bool pre_release) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    // Splits at each dot: "rc.1" yields "rc" then "1", while "rc..1" or a trailing dot gives an
    // empty part and fails.
    const std::size_t dot = text.find('.', start);
    const std::string_view part =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty()) return false;
    bool all_digits = true;
    for (char c : part) {
      if (!is_identifier_char(c)) return false;
      all_digits = all_digits && is_digit(c);
    }
    // Only pre-release parts are held to this rule: build metadata accepts "007", a pre-release
    // rejects it but accepts "0" and "0a".
    if (pre_release && all_digits && part.size() > 1 && part[0] == '0') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::optional<framework::SemanticVersion> parse_semantic_version(std::string_view text) {
  framework::SemanticVersion version;
  // The build part is cut off first, at the first '+', so a hyphen inside it, as in
  // "1.0.0+build-5", is not read as a pre-release.
  const std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (!valid_identifiers(version.build, false)) return std::nullopt;
    text = text.substr(0, plus);
  }
  // The first '-' left starts the pre-release; later hyphens, as in "1.0.0-rc-1", stay inside its
  // identifiers.
  const std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    version.pre_release = std::string(text.substr(dash + 1));
    if (!valid_identifiers(version.pre_release, true)) return std::nullopt;
    text = text.substr(0, dash);
  }
  // The core: exactly three numeric parts.
  std::uint64_t* numbers[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t dot = text.find('.');
    const bool last = i == 2;
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    std::optional<std::uint64_t> value = numeric_part(text.substr(0, dot));
    if (!value) return std::nullopt;
    *numbers[i] = *value;
    // On the last part dot is npos, so the substr above already took the whole remaining text.
    if (!last) text = text.substr(dot + 1);
  }
  return version;
}

}  // namespace context
