// The agents broadcast reaching pages that subscribed through the built-in capability.
#include <gtest/gtest.h>

#include "context/app_context.hpp"
#include "context/embedded.hpp"
#include "support.hpp"

namespace {

using framework::Json;

// Uses the program's own context built from its page files, so the grants are the program's, not
// the test's. strip1 may listen and desk is refused.
TEST(PageListen, StripPagesMaySubscribeAndOthersMayNot) {
  auto builder = framework::new_app_builder();
  framework::manage_state(builder, std::make_shared<vorn::Hits>());
  framework::register_command_handler(builder, vorn::command_dispatcher);
  auto app = std::move(framework::build_app(std::move(builder),
                                            context::build_app_context(context::page_files())))
                 .value();
  ASSERT_TRUE(framework::headless::start(app, vorn::on_run_event));
  for (const char* label : {"strip0", "strip1", "desk"}) {
    framework::WindowSettings settings;
    settings.label = label;
    ASSERT_TRUE(framework::build_web_window(app.handle(), settings));
  }
  const Json listen = {{"event", "vorn:agents"}, {"handler", 1}};
  EXPECT_TRUE(framework::headless::invoke(app.handle(), "strip1", "plugin:event|listen", listen));
  auto refused = framework::headless::invoke(app.handle(), "desk", "plugin:event|listen", listen);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Command plugin:event|listen not allowed by ACL");

  // strip0 sends the broadcast but never subscribed, so the single delivery goes to strip1. The
  // payload arrives as the JSON string "[]".
  ASSERT_TRUE(framework::headless::invoke(app.handle(), "strip0", "emit_agents", Json{{"payload", "[]"}}));
  const auto& deliveries = framework::headless::world(app.handle()).deliveries;
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].label, "strip1");
  EXPECT_EQ(deliveries[0].payload, Json("[]"));
}

}  // namespace
