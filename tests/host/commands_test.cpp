/*
 * Tests how the host dispatches commands sent from a window's page: exact command names, argument
 * reading with fixed error texts, and what each command answers and does to the marker folder or
 * the hit store. The Dispatcher fixture points VORN_MARKER_DIR at a fresh temporary folder and
 * opens two windows; call sends a JSON argument value as if from a given window, and call_bytes
 * sends a raw byte body instead. rejection turns any result into comparable text, so an unexpected
 * success still shows its value in the failure message.
 */
#include <gtest/gtest.h>

#include "support.hpp"

namespace {

using framework::Json;

// An error yields its message verbatim; a success yields "(answered <json>)", which never equals
// an expected error text.
std::string rejection(const framework::Result<Json>& answer) {
  return answer ? "(answered " + answer.value().dump() + ")" : answer.error().message;
}

class Dispatcher : public ::testing::Test {
 protected:
  // The marker folder is taken from the environment, so setting it here sends every command's
  // files into this test's temporary folder.
  void SetUp() override {
    ::setenv("VORN_MARKER_DIR", markers.path().c_str(), 1);
    app.add_window("strip0");
    app.add_window("strip1");
  }
  framework::Result<Json> call(const std::string& command, Json args = Json::object(),
                               const std::string& label = "strip0") {
    return framework::headless::invoke(app.host(), label, command, std::move(args));
  }
  framework::Result<Json> call_bytes(const std::string& command, std::vector<std::uint8_t> bytes) {
    return framework::headless::invoke(app.host(), "strip0", command, std::move(bytes));
  }
  test::TempDir markers;
  test::HeadlessApp app;
};

TEST_F(Dispatcher, RejectsNamesThatAreNotCommandsWithTheNameAsSent) {
  // Each near miss, whether wrong case, a trailing space, a prefix, an extra character or the
  // empty name, is refused, and the message echoes the name exactly as sent.
  for (const char* name : {"Beat", "beat ", "bea", "", "set_hitboxes_", "read_dirs", "mtimE",
                           "open_lin", "emit_agentz", "a_very_long_command_name"})
    EXPECT_EQ(rejection(call(name)), std::string("Command ") + name + " not found");
}

// Every text reads "invalid args `key` for command `name`: reason"; keys are checked in a fixed
// order, so answer given only a verdict still reports id, an array or string body counts as
// missing the key, and a key under another name (path for dir) is ignored.
TEST_F(Dispatcher, RejectsMissingAndMistypedArgumentsWithExactTexts) {
  const struct {
    const char* command;
    Json args;
    std::string text;
  } cases[] = {
      {"mtime", Json::object(), "invalid args `file` for command `mtime`: command mtime missing required key file"},
      {"mtime", {{"file", 5}}, "invalid args `file` for command `mtime`: invalid type: integer `5`, expected a string"},
      {"mtime", {{"file", nullptr}}, "invalid args `file` for command `mtime`: invalid type: null, expected a string"},
      {"mtime", {{"file", 1.5}}, "invalid args `file` for command `mtime`: invalid type: floating point `1.5`, expected a string"},
      {"read_text", {{"file", true}}, "invalid args `file` for command `read_text`: invalid type: boolean `true`, expected a string"},
      {"read_dir", {{"path", "/tmp"}}, "invalid args `dir` for command `read_dir`: command read_dir missing required key dir"},
      {"read_dir", {{"dir", Json::array()}}, "invalid args `dir` for command `read_dir`: invalid type: sequence, expected a string"},
      {"answer", Json::object(), "invalid args `id` for command `answer`: command answer missing required key id"},
      {"answer", {{"id", "a1"}}, "invalid args `verdict` for command `answer`: command answer missing required key verdict"},
      {"answer", {{"verdict", 1}}, "invalid args `id` for command `answer`: command answer missing required key id"},
      {"dismiss", {{"id", Json::object()}}, "invalid args `id` for command `dismiss`: invalid type: map, expected a string"},
      {"open_link", Json::array({"https://x"}), "invalid args `url` for command `open_link`: command open_link missing required key url"},
      {"start_fresh", Json("x"), "invalid args `cwd` for command `start_fresh`: command start_fresh missing required key cwd"},
      {"emit_agents", {{"payload", Json::array()}}, "invalid args `payload` for command `emit_agents`: invalid type: sequence, expected a string"},
      {"set_hitboxes", {{"boxes", Json::object()}}, "invalid args `boxes` for command `set_hitboxes`: invalid type: map, expected a sequence"},
      {"set_hitboxes", {{"boxes", "[]"}}, "invalid args `boxes` for command `set_hitboxes`: invalid type: string \"[]\", expected a sequence"},
  };
  for (const auto& c : cases) EXPECT_EQ(rejection(call(c.command, c.args)), c.text) << c.command << " " << c.args;
  // answer, dismiss and beat write or remove files in the marker folder, so an empty folder shows
  // that every rejected call stopped before its body.
  EXPECT_TRUE(std::filesystem::is_empty(markers.path())) << "no body ran";
}

TEST_F(Dispatcher, ABytesBodyIsRejectedForKeyedCommandsOnly) {
  std::vector<std::uint8_t> bytes = {1, 2, 3};
  // A raw byte body is refused only by commands that read a named key; marker_dir reads none, and
  // beat ignores the array it is sent, so both still run.
  EXPECT_EQ(rejection(call_bytes("read_text", bytes)),
            "invalid args `file` for command `read_text`: command read_text expected a value for key "
            "file but the IPC call used a bytes payload");
  auto dir = call_bytes("marker_dir", bytes);
  ASSERT_TRUE(dir);
  EXPECT_EQ(dir.value(), Json(markers.path()));
  auto beat = call("beat", Json::array({1}));
  ASSERT_TRUE(beat);
  EXPECT_EQ(beat.value(), Json(nullptr));
  // beat answers null and leaves the .alive heartbeat file in the marker folder.
  EXPECT_TRUE(std::filesystem::exists(markers / ".alive"));
}

TEST_F(Dispatcher, AnswersEachCommandWithItsRowsType) {
  test::write(markers / "a1", "id=a1");
  // Unknown keys such as "other" are ignored.
  auto text = call("read_text", {{"file", markers / "a1"}, {"other", 1}});
  ASSERT_TRUE(text);
  EXPECT_EQ(text.value(), Json("id=a1"));
  // An empty path is not an error; it reads as empty text.
  auto empty = call("read_text", {{"file", ""}});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty.value(), Json(""));
  auto listing = call("read_dir", {{"dir", markers.path()}});
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing.value(), Json::array({"a1"}));
  auto time = call("mtime", {{"file", markers / "missing"}});
  ASSERT_TRUE(time);
  EXPECT_TRUE(time.value().is_number_float());
  // A missing file gives -1 as a floating-point JSON number, not an integer.
  EXPECT_EQ(time.value().get<double>(), -1.0);

  // An unrecognised verdict is still answered with null, but no .ans file appears; deny is then
  // written as that file's whole content.
  auto maybe = call("answer", {{"id", "a1"}, {"verdict", "maybe"}});
  ASSERT_TRUE(maybe);
  EXPECT_EQ(maybe.value(), Json(nullptr));
  EXPECT_FALSE(std::filesystem::exists(markers / "a1.ans"));
  ASSERT_TRUE(call("answer", {{"id", "a1"}, {"verdict", "deny"}}));
  EXPECT_EQ(test::read(markers / "a1.ans"), "deny");
  test::write(markers / "a1.flag", "");
  ASSERT_TRUE(call("dismiss", {{"id", "a1"}}));
  EXPECT_FALSE(std::filesystem::exists(markers / "a1.flag"));
}

TEST_F(Dispatcher, SetHitboxesReplacesOnlyTheCallingWindowsList) {
  Json one = {{"boxes", Json::array({{{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}}})}};
  // Boxes may come as objects with x, y, w and h keys or as four-number arrays, in any mix.
  Json two = {{"boxes", Json::array({Json::array({5, 6, 7, 8}), Json::array({9, 10, 11, 12})})}};
  ASSERT_TRUE(call("set_hitboxes", one, "strip0"));
  ASSERT_TRUE(call("set_hitboxes", two, "strip1"));
  auto map = *app.hits->snapshot();
  EXPECT_EQ(map.at("strip0"), (std::vector<vorn::HitBox>{{1, 2, 3, 4}}));
  EXPECT_EQ(map.at("strip1"), (std::vector<vorn::HitBox>{{5, 6, 7, 8}, {9, 10, 11, 12}}));

  Json bad_third = {{"boxes", Json::array({Json::array({1, 1, 1, 1}), Json::array({2, 2, 2, 2}),
                                           Json::array({3, 3, 3})})}};
  // A bad box anywhere rejects the whole list with the reader's text, and strip0 keeps its
  // previous boxes, so nothing is stored in part.
  EXPECT_EQ(rejection(call("set_hitboxes", bad_third, "strip0")),
            "invalid args `boxes` for command `set_hitboxes`: invalid length 3, expected struct HitBox "
            "with 4 elements");
  EXPECT_EQ(app.hits->snapshot()->at("strip0"), (std::vector<vorn::HitBox>{{1, 2, 3, 4}}));

  // An empty list is stored as an empty entry for the label rather than removing it, and strip1's
  // two boxes are untouched.
  auto cleared = call("set_hitboxes", {{"boxes", Json::array()}}, "strip0");
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared.value(), Json(nullptr));
  map = *app.hits->snapshot();
  EXPECT_TRUE(map.at("strip0").empty());
  EXPECT_EQ(map.at("strip1").size(), 2u);
}

TEST_F(Dispatcher, SetHitboxesAfterTheLockBrokeStoresNothingAndStillAnswersNull) {
  // A holder that throws under with_map marks the store as poisoned.
  EXPECT_THROW(app.hits->with_map([](vorn::HitMap&) { throw std::runtime_error("failed holder"); }),
               std::runtime_error);
  ASSERT_TRUE(app.hits->poisoned());
  // The command still succeeds with null while the store accepts nothing, so the page sees no
  // error and the snapshot stays empty.
  auto answer = call("set_hitboxes", {{"boxes", Json::array({Json::array({1, 2, 3, 4})})}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer.value(), Json(nullptr));
  EXPECT_TRUE(app.hits->snapshot()->empty());
}

TEST_F(Dispatcher, EmitAgentsBroadcastsThePayloadTextToEveryListeningPage) {
  auto& windows = app.world().windows;
  windows.at("strip0").page_listeners["vorn:agents"] = {1};
  windows.at("strip1").page_listeners["vorn:agents"] = {1, 2};
  // The payload mixes quotes, escapes, control characters, non-ASCII text and a tail that is not
  // JSON, to show it is passed on as one opaque string.
  const std::string payload = "[{\"id\":\"a\\\"b\"}]\n\t\\ ünï 😀 not json";
  auto answer = call("emit_agents", {{"payload", payload}}, "strip1");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer.value(), Json(nullptr));
  const auto& deliveries = app.world().deliveries;
  // One listener on strip0 plus two on strip1 gives three deliveries, with strip0's first even
  // though strip1 made the call.
  ASSERT_EQ(deliveries.size(), 3u);
  for (const auto& delivery : deliveries) {
    EXPECT_EQ(delivery.event, "vorn:agents");
    EXPECT_EQ(delivery.payload, Json(payload)) << "carried as one string, unparsed";
  }
  EXPECT_EQ(deliveries[0].label, "strip0");
  EXPECT_EQ(deliveries[2].label, "strip1");
}

TEST_F(Dispatcher, EmitAgentsWithNoListenerDeliversNothingAndAnswersNull) {
  auto answer = call("emit_agents", {{"payload", ""}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer.value(), Json(nullptr));
  EXPECT_TRUE(app.world().deliveries.empty());
}

TEST(DispatcherWithoutHits, RejectsSetHitboxesBeforeReadingBoxes) {
  test::HeadlessApp app(/*with_hits=*/false);
  app.add_window("strip0");
  // Without a hit store the command fails even for an empty, well-formed list.
  auto answer = framework::headless::invoke(app.host(), "strip0", "set_hitboxes",
                                            Json{{"boxes", Json::array()}});
  EXPECT_FALSE(answer);
}

}  // namespace
