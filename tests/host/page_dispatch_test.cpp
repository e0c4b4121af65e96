// The channel's one dispatch on the headless backend: the built-in operations with their texts, the
// answer given exactly once whoever answers, and what a new document resets.
#include <gtest/gtest.h>

#include "framework/event.hpp"
#include "framework/headless.hpp"

namespace {

using framework::Json;

// Folds a result into one comparable string: a resolved value becomes its JSON dump, so "first"
// reads as "\"first\"", and a rejection becomes "rejected: " followed by the error message.
std::string answer_text(const framework::Result<Json>& answer) {
  return answer ? answer.value().dump() : "rejected: " + answer.error().message;
}

// Commands that answer twice, never, and answer and then decline.
bool test_commands(framework::InvokeCall&& call) {
  // The name is copied into a string before any branch moves `call` away, so it stays readable
  // after the move.
  const std::string name = call.name();
  if (name == "twice") {
    // The test expects the page to see only this first answer; the rejection on the moved-from
    // call must not reach it.
    framework::resolve_invoke(std::move(call), "first");
    framework::reject_invoke(std::move(call), "second");
  } else if (name == "drop") {
    // The call is moved into a local that is destroyed at the end of the branch without an answer,
    // which the test expects to surface as "the command ended without an answer".
    framework::InvokeCall dropped = std::move(call);
  } else if (name == "answer_then_decline") {
    // Answers and then returns false; the test expects the answer to stand and the dispatcher's
    // own not-found answer to be dropped.
    framework::resolve_invoke(std::move(call), "answered");
    return false;
  } else {
    // Returning false for every other name hands the call back, which gives "Command nope not
    // found".
    return false;
  }
  return true;
}

// The three event operations are granted only to windows matching "strip*", so strip0 passes the
// ACL and desk is refused. The page-load hook records each label whose document starts.
class PageDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    auto builder = framework::new_app_builder();
    framework::register_command_handler(builder, test_commands);
    framework::register_page_load_hook(builder, [this](const framework::HostHandle&, const framework::Window& window) {
      document_starts.push_back(window.label);
    });
    framework::AppContext context;
    // Operations outside this list have no grant, so plugin:window|close is refused by the ACL,
    // while an unknown name like "nope" is reported as not found.
    for (const char* op : {"plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit"}) {
      framework::Grant grant;
      // std::get throws if compile_wildcard returns its other alternative, so the pattern must
      // compile.
      grant.windows.push_back(std::get<framework::WildcardPattern>(framework::compile_wildcard("strip*")));
      context.permissions.resolved.allowed[op].push_back(grant);
    }
    app.emplace(std::move(framework::build_app(std::move(builder), std::move(context))).value());
    ASSERT_TRUE(framework::headless::start(*app, nullptr));
    for (const char* label : {"strip0", "desk"}) {
      framework::WindowSettings settings;
      settings.label = label;
      ASSERT_TRUE(framework::build_web_window(host(), settings));
    }
  }
  const framework::HostHandle& host() const { return app->handle(); }
  std::string call(const std::string& name, Json args = Json::object(), const std::string& label = "strip0") {
    return answer_text(framework::headless::invoke(host(), label, name, std::move(args)));
  }
  // at() throws if strip0 is gone, so this reads strip0's listeners only while that window exists.
  framework::PageListeners& listeners() { return framework::headless::world(host()).windows.at("strip0").page_listeners; }

  std::optional<framework::App> app;
  std::vector<std::string> document_starts;
};

// Trace of strip0's listeners: listen 1 gives [1] and listen 2 gives [1, 2]. The three malformed
// listens add nothing, and unlisten of 1 leaves [2], which is what the check after the loop
// expects. emit is granted but the host still refuses it.
TEST_F(PageDispatch, BuiltInOperationsAnswerWithTheProgramsTexts) {
  const struct {
    const char* name;
    Json args;
    std::string answer;
  } cases[] = {
      {"plugin:event|listen", {{"event", "vorn:agents"}, {"handler", 1}}, "1"},
      {"plugin:event|listen", {{"event", "vorn:agents"}, {"handler", 2}}, "2"},
      {"plugin:event|listen", {{"event", "bad name"}, {"handler", 3}},
       "rejected: invalid event name `bad name`: only alphanumeric characters, `-`, `/`, `:` and `_` are allowed"},
      {"plugin:event|listen", {{"event", "vorn:agents"}},
       "rejected: invalid args `handler` for command `listen`: expected a listener id"},
      {"plugin:event|listen", {{"handler", 4}}, "rejected: invalid args `event` for command `listen`: expected a string"},
      {"plugin:event|unlisten", {{"event", "vorn:agents"}, {"eventId", 1}}, "null"},
      {"plugin:event|unlisten", {{"event", "vorn:agents"}},
       "rejected: invalid args `eventId` for command `unlisten`: expected a listener id"},
      {"plugin:event|emit", {{"event", "vorn:agents"}}, "rejected: Command plugin:event|emit is not supported by this host"},
      {"plugin:window|close", Json::object(), "rejected: Command plugin:window|close not allowed by ACL"},
      {"nope", Json::object(), "rejected: Command nope not found"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.name, c.args), c.answer) << c.name << " " << c.args;
  EXPECT_EQ(listeners(), (framework::PageListeners{{"vorn:agents", {2}}}));
  EXPECT_EQ(call("plugin:event|listen", {{"event", "vorn:agents"}, {"handler", 1}}, "desk"),
            "rejected: Command plugin:event|listen not allowed by ACL");

  // strip0's remaining listener on vorn:agents is the only subscriber, so one broadcast gives
  // exactly one delivery.
  ASSERT_TRUE(framework::emit_to_all(host(), "vorn:agents", "[]"));
  EXPECT_EQ(framework::headless::world(host()).deliveries.size(), 1u);
  // emit_to_all rejects the bad event name with the same text that listen gave.
  auto bad = framework::emit_to_all(host(), "bad name", "[]");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message,
            "invalid event name `bad name`: only alphanumeric characters, `-`, `/`, `:` and `_` are allowed");
}

TEST_F(PageDispatch, EveryCallIsAnsweredExactlyOnce) {
  EXPECT_EQ(call("twice"), "\"first\"");
  EXPECT_EQ(call("drop"), "rejected: the command ended without an answer");
  EXPECT_EQ(call("answer_then_decline"), "\"answered\"") << "the not-found answer after it is dropped";
}

// Building the windows in SetUp recorded nothing, because only this explicit load is expected in
// document_starts. The load also empties strip0's listeners.
TEST_F(PageDispatch, ANewDocumentStartsWithoutListenersAndRunsThePageLoadHook) {
  ASSERT_EQ(call("plugin:event|listen", {{"event", "vorn:agents"}, {"handler", 1}}), "1");
  framework::headless::load_document(host(), "strip0");
  EXPECT_TRUE(listeners().empty());
  EXPECT_EQ(document_starts, std::vector<std::string>{"strip0"});
}

}  // namespace
