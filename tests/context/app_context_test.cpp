/*
 * Tests the generated application context: semantic version parsing, the identity and permission
 * tables a built context carries, the embedded page bridge script, and building through
 * context_thread_start on an 8 MiB stack. It also checks that context_thread_entry on a slot
 * without page files reports a failure instead of a context.
 */
#include <pthread.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "context/app_context.hpp"
#include "context/config.hpp"
#include "context/embedded.hpp"

namespace {

TEST(SemanticVersion, ParsesAndRejects) {
  const auto v = context::parse_semantic_version("2.5.0");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 2u);
  EXPECT_EQ(v->minor, 5u);
  EXPECT_EQ(v->patch, 0u);
  EXPECT_EQ(v->pre_release, "");
  EXPECT_EQ(v->build, "");

  // The pre-release runs from the first '-' up to '+', so later hyphens stay inside it; build
  // metadata follows '+'.
  const auto full = context::parse_semantic_version("10.20.30-rc.1-x.0+build.007");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->major, 10u);
  EXPECT_EQ(full->pre_release, "rc.1-x.0");
  EXPECT_EQ(full->build, "build.007");  // leading zeros are fine in build metadata

  // Rejected: missing or extra parts, leading zeros in a core number or numeric pre-release
  // identifier, an empty pre-release, build or identifier, an underscore, a "v" prefix or leading
  // space, and a 20-digit major too large to hold.
  for (const char* bad : {"", "2.5", "2.5.0.0", "02.5.0", "2.05.0", "2.5.x", "2.5.0-",
                          "2.5.0+", "2.5.0-01", "2.5.0-a..b", "2.5.0-a_b", "v2.5.0", " 2.5.0",
                          "2..0", "99999999999999999999.0.0"}) {
    EXPECT_FALSE(context::parse_semantic_version(bad)) << bad;
  }
}

TEST(AppContext, CarriesTheProgramsIdentity) {
  const framework::PageFiles files{};
  const framework::AppContext ctx = context::build_app_context(files);

  EXPECT_EQ(ctx.config.product_name, "Vorn");
  EXPECT_EQ(ctx.config.version, "2.5.0");
  EXPECT_EQ(ctx.config.identifier, "org.vorn.desk");
  EXPECT_TRUE(ctx.config.windows.empty());
  EXPECT_TRUE(ctx.config.global_page_bridge);
  EXPECT_FALSE(ctx.config.content_security_policy.has_value());
  EXPECT_FALSE(ctx.config.dev_content_security_policy.has_value());
  EXPECT_EQ(ctx.config.page_location, "../dist");
  const std::vector<std::string> icons{"icons/32x32.png", "icons/128x128.png",
                                       "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"};
  EXPECT_EQ(ctx.config.bundle_icons, icons);

  EXPECT_EQ(ctx.facts.name, "Vorn");
  EXPECT_EQ(ctx.facts.version.major, 2u);
  EXPECT_EQ(ctx.facts.version.minor, 5u);
  EXPECT_EQ(ctx.facts.version.patch, 0u);
  EXPECT_EQ(ctx.facts.version.pre_release, "");
  EXPECT_EQ(ctx.facts.version.build, "");
  EXPECT_EQ(ctx.facts.authors, "");
  EXPECT_EQ(ctx.facts.description, "Vorn \u2014 desk pets for your coding agents");
  EXPECT_EQ(ctx.facts.package_name, "vorn-desktop");

  // Address equality: the context points at the caller's table rather than holding a copy.
  EXPECT_EQ(ctx.page_files, &files);
  EXPECT_EQ(ctx.default_icon.width, 256u);
  EXPECT_EQ(ctx.default_icon.height, 256u);
  EXPECT_NE(ctx.default_icon.rgba, nullptr);
  // The same counts capability_test checks on the tables directly: 10 manifests and 92 allowed
  // keys.
  EXPECT_EQ(ctx.permissions.manifests.size(), 10u);
  EXPECT_EQ(ctx.permissions.resolved.allowed.size(), 92u);
  ASSERT_EQ(ctx.page_api_script.size(), 1u);
  EXPECT_NE(ctx.page_api_script[0].find("__VORN__"), std::string_view::npos);
}

TEST(AppContext, PageBridgeScriptIsTheFrameworksFileWhole) {
  const std::string_view script = context::page_api_script();
  EXPECT_TRUE(script.starts_with("//"));
  EXPECT_TRUE(script.ends_with("})();\n"));
  // The script is checked from its opening comment to its final newline, with no NUL byte anywhere
  // inside.
  EXPECT_EQ(script.find('\0'), std::string_view::npos);
}

TEST(ContextThread, BuildsOnAnEightMebibyteStackThread) {
  const framework::PageFiles files{};
  context::ContextThreadSlot slot;
  slot.page_files = &files;
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  // 8 << 20 = 8388608 bytes, the same stack size run_host asks for.
  ASSERT_EQ(pthread_attr_setstacksize(&attr, std::size_t{8} << 20), 0);
  pthread_t thread;
  ASSERT_EQ(pthread_create(&thread, &attr, context::context_thread_start, &slot), 0);
  pthread_attr_destroy(&attr);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  // On failure the slot's reason is printed with the assertion.
  ASSERT_TRUE(slot.context.has_value()) << slot.failure;
  EXPECT_TRUE(slot.failure.empty());
  EXPECT_EQ(slot.context->page_files, &files);

  // A slot with no page files: entry returns normally, leaving no context and a non-empty reason.
  context::ContextThreadSlot empty;
  context::context_thread_entry(empty);
  EXPECT_FALSE(empty.context.has_value());
  EXPECT_FALSE(empty.failure.empty());
}

}  // namespace
