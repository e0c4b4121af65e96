// Wildcard patterns for window and web-view labels.

#include "framework/acl.hpp"

namespace framework {
namespace {

// Decodes the UTF-8 character at `pos` and advances past it. A byte that does not start a valid
// sequence stands for itself (mapped above the Unicode range), so malformed text still compares
// byte for byte instead of colliding with a real character.
char32_t next_character(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  auto raw_byte = [&] {
    ++pos;
    return static_cast<char32_t>(0x110000 + lead);
  };
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || pos + length > text.size()) return raw_byte();
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return raw_byte();
    value = (value << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return raw_byte();
  }
  pos += length;
  return value;
}

std::vector<char32_t> characters_of(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) out.push_back(next_character(text, pos));
  return out;
}

}  // namespace

std::variant<WildcardPattern, PatternError> compile_wildcard(std::string_view text) {
  using Kind = WildcardPattern::Token::Kind;
  WildcardPattern pattern;
  pattern.text = std::string(text);
  const std::vector<char32_t> chars = characters_of(text);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    switch (chars[i]) {
      case U'*': {
        std::size_t run_end = i;
        while (run_end < chars.size() && chars[run_end] == U'*') ++run_end;
        if (run_end - i > 1) pattern.has_recursive_wildcard = true;
        pattern.has_wildcard = true;
        pattern.tokens.push_back({Kind::AnyRun, 0});
        i = run_end - 1;
        break;
      }
      case U'?':
        pattern.has_wildcard = true;
        pattern.tokens.push_back({Kind::AnyOne, 0});
        break;
      case U'[':
        return PatternError{i, "character classes are not supported"};
      default:
        pattern.tokens.push_back({Kind::Literal, chars[i]});
    }
  }
  return pattern;
}

bool matches(const WildcardPattern& pattern, std::string_view label) {
  using Kind = WildcardPattern::Token::Kind;
  const auto& tokens = pattern.tokens;
  // Labels are short; the classic star-backtracking walk needs no allocation beyond decoding.
  std::size_t token = 0;
  std::size_t pos = 0;
  std::size_t star_token = tokens.size();  // none yet
  std::size_t star_resume = 0;
  while (pos < label.size() || token < tokens.size()) {
    if (token < tokens.size()) {
      const auto& t = tokens[token];
      if (t.kind == Kind::AnyRun) {
        star_token = token++;
        star_resume = pos;
        continue;
      }
      if (pos < label.size()) {
        std::size_t after = pos;
        const char32_t c = next_character(label, after);
        if (t.kind == Kind::AnyOne || t.character == c) {
          pos = after;
          ++token;
          continue;
        }
      }
    }
    // Mismatch: let the last star take one more character, or fail.
    if (star_token == tokens.size() || star_resume >= label.size()) return false;
    next_character(label, star_resume);
    pos = star_resume;
    token = star_token + 1;
  }
  return true;
}

}  // namespace framework
