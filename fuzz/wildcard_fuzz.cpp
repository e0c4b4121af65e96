// The label wildcard matcher: any pattern and label are compiled and matched without fault; a
// pattern without wildcards matches only its own text; and on well-formed UTF-8 the matcher agrees
// with a plain table matcher over characters.
//
// Input: the pattern, a newline, then the label.
#include <string>
#include <variant>
#include <vector>

#include "framework/acl.hpp"
#include "fuzz_support.hpp"
#include "text_utf8.hpp"

namespace {

// Code points of well-formed UTF-8.
std::u32string code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t value = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (text[i + k] & 0x3F);
    out.push_back(value);
    i += length;
  }
  return out;
}

// matched[i][j]: the first i pattern characters match the first j label characters.
bool table_match(const std::u32string& pattern, const std::u32string& label) {
  std::vector<std::vector<bool>> matched(pattern.size() + 1, std::vector<bool>(label.size() + 1));
  matched[0][0] = true;
  for (std::size_t i = 1; i <= pattern.size(); ++i) {
    const char32_t p = pattern[i - 1];
    matched[i][0] = p == U'*' && matched[i - 1][0];
    for (std::size_t j = 1; j <= label.size(); ++j) {
      if (p == U'*') matched[i][j] = matched[i - 1][j] || matched[i][j - 1];
      else matched[i][j] = matched[i - 1][j - 1] && (p == U'?' || p == label[j - 1]);
    }
  }
  return matched[pattern.size()][label.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_text(data, size);
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return 0;
  const std::string pattern_text(input.substr(0, newline));
  const std::string label(input.substr(newline + 1));
  auto compiled = framework::compile_wildcard(pattern_text);
  if (auto* error = std::get_if<framework::PatternError>(&compiled)) {
    fuzz::check(pattern_text.find('[') != std::string::npos, "only a class is refused");
    fuzz::check(error->position < pattern_text.size() && !error->message.empty(), "a refusal says where");
    return 0;
  }
  const auto& pattern = std::get<framework::WildcardPattern>(compiled);
  fuzz::check(pattern.text == pattern_text, "the pattern keeps its text");
  const bool matched = framework::matches(pattern, label);
  if (!pattern.has_wildcard) fuzz::check(matched == (label == pattern_text), "a literal matches itself only");
  if (vorn::is_valid_utf8(pattern_text) && vorn::is_valid_utf8(label) && pattern_text.size() <= 256 && label.size() <= 512) {
    fuzz::check(matched == table_match(code_points(pattern_text), code_points(label)),
                "the matcher agrees with the table");
  }
  return 0;
}
