/*
 * Checks the host's page-call channel piece by piece. It covers how JSON values are named in error
 * texts, how rejection messages are assembled and how string arguments are read. It also checks
 * which event names pass, and how a call's JSON envelope is taken apart or refused with a fixed
 * message.
 */
#include <gtest/gtest.h>

#include "framework/event.hpp"
#include "framework/invoke.hpp"
#include "page_call.hpp"

namespace {
using framework::Json;

// Integers stay integers even at the largest unsigned 64-bit value. Any number written with a
// point or an exponent is a float and is shown with at least one decimal, so 1e3 prints as 1000.0.
TEST(DescribeJsonValue, KeepsIntegersAndFloatsApart) {
  const std::pair<const char*, const char*> cases[] = {
      {"5", "integer `5`"},
      {"-12", "integer `-12`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"1.5", "floating point `1.5`"},
      {"5.0", "floating point `5.0`"},
      {"1e3", "floating point `1000.0`"},
      {"-0.25", "floating point `-0.25`"},
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"\"a\\\"b\"", "string \"a\\\"b\""},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (auto [json, text] : cases) EXPECT_EQ(framework::describe_json_value(Json::parse(json)), text) << json;
}

// Each reason helper gives one clause. argument_rejection wraps a reason with the argument's and
// the command's names, as the first case shows.
TEST(RejectionTexts, AreBuiltPieceByPiece) {
  EXPECT_EQ(framework::argument_rejection("mtime", "file", framework::missing_key_reason("mtime", "file")),
            "invalid args `file` for command `mtime`: command mtime missing required key file");
  EXPECT_EQ(framework::bytes_payload_reason("read_dir", "dir"),
            "command read_dir expected a value for key dir but the IPC call used a bytes payload");
  EXPECT_EQ(framework::invalid_type_reason(Json(5), "a string"), "invalid type: integer `5`, expected a string");
  EXPECT_EQ(framework::invalid_length_reason(3, "struct HitBox with 4 elements"),
            "invalid length 3, expected struct HitBox with 4 elements");
  EXPECT_EQ(framework::missing_field_reason("w"), "missing field `w`");
  EXPECT_EQ(framework::command_not_found_text("Beat"), "Command Beat not found");
}

// An empty string still counts as a string. null is refused with the invalid-type wording checked
// above.
TEST(StringArgumentReader, TakesOnlyStrings) {
  auto ok = framework::ArgumentReader<std::string>::read(Json(""));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok.value(), "");
  auto bad = framework::ArgumentReader<std::string>::read(Json(nullptr));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "invalid type: null, expected a string");
}

// Accepted names use letters and numerals from several scripts, including circled and
// Roman-numeral forms, plus the marks - / _ :. Refused names include a space, a dot, quotes, a
// backslash, invalid UTF-8, an emoji and a letter followed by a virama sign.
TEST(EventName, AllowsLettersNumbersAndFourMarks) {
  for (const char* name : {"vorn:agents", "a-b/c_d:9", "ünïcode", "٣", "Ⅻ", "का", "Ⓐ"})
    EXPECT_TRUE(framework::is_valid_event_name(name)) << name;
  for (const char* name : {"vorn agents", "a.b", "a\"b", "a\\b", "a\xff", "😀", "क्"})
    EXPECT_FALSE(framework::is_valid_event_name(name)) << name;
}

// args is kept as JSON when present, and a call counts as waited for unless wait is false.
TEST(ReadPageCall, TakesTheEnvelopeApart) {
  auto call = framework::read_page_call(R"({"cmd":"read_dir","args":{"dir":"/x"}})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call.value().name, "read_dir");
  EXPECT_EQ(std::get<Json>(call.value().args), (Json{{"dir", "/x"}}));
  EXPECT_TRUE(call.value().waited);

  auto sent = framework::read_page_call(R"({"cmd":"emit_agents","wait":false})");
  ASSERT_TRUE(sent);
  EXPECT_EQ(std::get<Json>(sent.value().args), Json::object()) << "no args is an empty object";
  EXPECT_FALSE(sent.value().waited);
}

// Refused inputs are unparsable text, a JSON value that is not an object, and a cmd that is
// missing or not a string.
TEST(ReadPageCall, RefusesWhatIsNoEnvelopeAndSaysWhy) {
  // deepest holds max_call_depth - 1 brackets. Inside the outer object that makes exactly 64
  // levels (the object plus 63 arrays), and one more bracket makes 65, which is refused.
  const std::string deepest(framework::max_call_depth - 1, '[');
  const std::pair<std::string, std::string> cases[] = {
      {"", "malformed page call: not JSON"},
      {R"({"cmd":"beat")", "malformed page call: not JSON"},
      {R"(["beat"])", "malformed page call: no command name"},
      {R"({"cmd":5})", "malformed page call: no command name"},
      {R"({"args":{}})", "malformed page call: no command name"},
      // One level more than a call may hold, and a tower far deeper: refused before it is built.
      {R"({"cmd":"echo","args":)" + deepest + "[" + std::string(framework::max_call_depth, ']') + "}",
       "malformed page call: nested deeper than 64 levels"},
      {R"({"cmd":"echo","args":)" + std::string(10'000'000, '['), "malformed page call: nested deeper than 64 levels"},
  };
  // Failure output is cut to 40 characters because one case is ten million characters long.
  for (const auto& [text, error] : cases) {
    auto call = framework::read_page_call(text);
    ASSERT_FALSE(call) << text.substr(0, 40);
    EXPECT_EQ(call.error().message, error) << text.substr(0, 40);
  }
  // The deepest a call may hold is read.
  auto deep = framework::read_page_call(R"({"cmd":"echo","args":)" + deepest + std::string(deepest.size(), ']') + "}");
  EXPECT_TRUE(deep);
}

}  // namespace
