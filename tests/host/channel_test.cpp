#include <gtest/gtest.h>

#include "framework/event.hpp"
#include "framework/invoke.hpp"

namespace {
using framework::Json;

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

TEST(StringArgumentReader, TakesOnlyStrings) {
  auto ok = framework::ArgumentReader<std::string>::read(Json(""));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok.value(), "");
  auto bad = framework::ArgumentReader<std::string>::read(Json(nullptr));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "invalid type: null, expected a string");
}

TEST(EventName, AllowsLettersNumbersAndFourMarks) {
  for (const char* name : {"vorn:agents", "a-b/c_d:9", "ünïcode", "٣", "Ⅻ", "का", "Ⓐ"})
    EXPECT_TRUE(framework::is_valid_event_name(name)) << name;
  for (const char* name : {"vorn agents", "a.b", "a\"b", "a\\b", "a\xff", "😀", "क्"})
    EXPECT_FALSE(framework::is_valid_event_name(name)) << name;
}

}  // namespace
