// The version parser: any text is judged without fault; it takes exactly the texts of the
// Semantic Versioning 2.0.0 grammar whose three numbers fit in 64 bits, and a version it takes,
// written out again, is the text it came from.
#include <charconv>
#include <regex>
#include <string>

#include "context/config.hpp"
#include "fuzz_support.hpp"

namespace {

// The grammar's own regular expression.
const std::regex& semver_grammar() {
  static const std::regex grammar(
      R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
      R"((?:-((?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*)(?:\.(?:0|[1-9]\d*|\d*[a-zA-Z-][0-9a-zA-Z-]*))*))?)"
      R"((?:\+([0-9a-zA-Z-]+(?:\.[0-9a-zA-Z-]+)*))?$)");
  return grammar;
}

bool fits_64_bits(const std::string& digits) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc() && end == digits.data() + digits.size();
}

std::string written_out(const framework::SemanticVersion& version) {
  std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                     std::to_string(version.patch);
  if (!version.pre_release.empty()) text += "-" + version.pre_release;
  if (!version.build.empty()) text += "+" + version.build;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::as_text(data, size));
  const auto version = context::parse_semantic_version(text);
  if (version) fuzz::check(written_out(*version) == text, "a version writes out as its text");
  // The standard library's matcher recurses per character: keep its input short.
  if (size > 200) return 0;
  std::smatch parts;
  const bool grammatical = std::regex_match(text, parts, semver_grammar()) && fits_64_bits(parts[1]) &&
                           fits_64_bits(parts[2]) && fits_64_bits(parts[3]);
  fuzz::check(grammatical == version.has_value(), "the parser takes exactly the grammar's texts");
  return 0;
}
