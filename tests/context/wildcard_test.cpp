/*
 * Checks wildcard compilation and matching: compile_wildcard yields either a WildcardPattern of
 * tokens or a PatternError, and matches tests a label against those tokens. The strip pattern is
 * checked token by token and against labels, and other syntax through tables of patterns and
 * labels.
 */
#include <gtest/gtest.h>

#include "context/capability.hpp"
#include "framework/acl.hpp"

namespace {
using framework::WildcardPattern;

// Records a failure, without ending the test, when the text does not compile.
WildcardPattern compiled(std::string_view text) {
  auto result = framework::compile_wildcard(text);
  EXPECT_TRUE(std::holds_alternative<WildcardPattern>(result)) << text;
  return std::get<WildcardPattern>(std::move(result));
}

TEST(StripPattern, CompilesToFiveLettersAndOneAnyRun) {
  auto result = context::parse_strip_pattern();
  ASSERT_TRUE(std::holds_alternative<WildcardPattern>(result));
  const auto& pattern = std::get<WildcardPattern>(result);
  EXPECT_EQ(pattern.text, "strip*");
  ASSERT_EQ(pattern.tokens.size(), 6u);
  std::u32string letters;
  // The five literal tokens are gathered as UTF-32 so they compare with U"strip".
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(pattern.tokens[i].kind, WildcardPattern::Token::Kind::Literal);
    letters += pattern.tokens[i].character;
  }
  EXPECT_EQ(letters, U"strip");
  EXPECT_EQ(pattern.tokens[5].kind, WildcardPattern::Token::Kind::AnyRun);
  EXPECT_TRUE(pattern.has_wildcard);
  EXPECT_FALSE(pattern.has_recursive_wildcard);
}

TEST(StripPattern, MatchesLabelsThatBeginWithStrip) {
  const auto pattern = std::get<WildcardPattern>(context::parse_strip_pattern());
  // Matching is case-sensitive and anchored at both ends: "strip" with nothing after it matches, a
  // leading space does not, and the any-run accepts any bytes after the prefix, even \xFF.
  const struct {
    std::string_view label;
    bool match;
  } cases[] = {
      {"strip0", true},  {"strip1", true},   {"strip12", true},  {"strip", true},
      {"stripe", true},  {"strip-a", true},  {"strip:b", true},  {"strip/c", true},
      {"strip\\d", true}, {"strip.e", true}, {"strip\xC3\xA9", true}, {"strip\xFF", true},
      {"Strip0", false}, {"STRIP0", false},  {"xstrip0", false}, {"stri", false},
      {"", false},       {" strip0", false}, {"strjp0", false},
  };
  for (const auto& c : cases) EXPECT_EQ(framework::matches(pattern, c.label), c.match) << c.label;
}

TEST(Wildcard, OtherSyntax) {
  // "?" takes one character, so the two bytes of é count once; "*" crosses "/", and "*a" fails on
  // "aaab" because the pattern must reach the label's end.
  const struct {
    std::string_view pattern, label;
    bool match;
  } cases[] = {
      {"a?c", "abc", true},     {"a?c", "ac", false},      {"a?c", "a\xC3\xA9" "c", true},
      {"*.js", ".js", true},    {"*.js", "a/b.js", true},  {"*.js", "a.jsx", false},
      {"a*b*c", "axxbyyc", true}, {"a*b*c", "axxbyy", false}, {"a*", "b", false},
      {"", "", true},           {"", "a", false},          {"**", "x/y", true},
      {"abc", "abc", true},     {"abc", "abcd", false},    {"*a", "aaab", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(framework::matches(compiled(c.pattern), c.label), c.match)
        << c.pattern << " vs " << c.label;
  }
  EXPECT_TRUE(compiled("**").has_recursive_wildcard);
  EXPECT_FALSE(compiled("abc").has_wildcard);
}

TEST(Wildcard, CharacterClassIsAnErrorAtItsPosition) {
  // Positions count characters, not bytes: "é" is two bytes but one character.
  auto result = framework::compile_wildcard("\xC3\xA9x[ab]");
  ASSERT_TRUE(std::holds_alternative<framework::PatternError>(result));
  const auto& error = std::get<framework::PatternError>(result);
  // é is position 0 and x is position 1, so "[" sits at position 2.
  EXPECT_EQ(error.position, 2u);
  EXPECT_FALSE(error.message.empty());
}

}  // namespace
