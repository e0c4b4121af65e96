/*
 * Checks the strip capability and the permission gate. The resolved table must hold 92 keys in
 * nine families, each with one local grant limited to windows matching "strip*". permission_gate
 * decisions are checked for table keys, near-miss names and labels, and host commands. A
 * hand-built table shows that denials win and that webview patterns count. The permission
 * manifests must hold the per-family permission counts, and each family's default set must allow
 * only operations the table grants.
 */
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "context/capability.hpp"
#include "framework/acl.hpp"

namespace {

// Text between the first ':' and the first '|': "plugin:window|close" has colon 6 and bar 13,
// giving substr(7, 6) = "window". Callers check the "plugin:" prefix first; a key without '|'
// would yield the rest of the key.
std::string family_of(const std::string& key) {
  const std::size_t colon = key.find(':'), bar = key.find('|');
  return key.substr(colon + 1, bar - colon - 1);
}

TEST(StripCapability, GrantsTheDefaultOperationsByFamily) {
  const framework::ResolvedPermissions table = context::strip_capability();
  // 92 is the sum of the per-family counts below: 8+4+5+22+8+1+12+4+28.
  EXPECT_EQ(table.allowed.size(), 92u);
  EXPECT_TRUE(table.denied.empty());
  EXPECT_TRUE(table.command_scopes.empty());
  EXPECT_TRUE(table.global_scopes.empty());
  EXPECT_FALSE(table.app_permissions);

  std::map<std::string, int> per_family;
  // Each key holds exactly one grant: local content, the window pattern "strip*", no webview
  // pattern and no scope.
  for (const auto& [key, grants] : table.allowed) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    ++per_family[family_of(key)];
    ASSERT_EQ(grants.size(), 1u) << key;
    const framework::Grant& grant = grants[0];
    EXPECT_EQ(grant.content, framework::ContentKind::Local);
    ASSERT_EQ(grant.windows.size(), 1u);
    EXPECT_EQ(grant.windows[0].text, "strip*");
    EXPECT_TRUE(grant.webviews.empty());
    EXPECT_FALSE(grant.scope.has_value());
  }
  const std::map<std::string, int> expected{
      {"app", 8}, {"event", 4},  {"image", 5},    {"menu", 22},  {"path", 8},
      {"resources", 1}, {"tray", 12}, {"webview", 4}, {"window", 28}};
  EXPECT_EQ(per_family, expected);
  // Spot checks that named operations are present, including ones that look unrelated to strips.
  for (const char* key : {"plugin:event|listen", "plugin:event|unlisten", "plugin:path|join",
                          "plugin:window|scale_factor", "plugin:app|framework_version",
                          "plugin:menu|set_as_windows_menu_for_nsapp", "plugin:resources|close"}) {
    EXPECT_TRUE(table.allowed.contains(key)) << key;
  }
}

TEST(PermissionGate, DecidesAsTheStripWindowsNeed) {
  const framework::ResolvedPermissions table = context::strip_capability();
  // Each case passes its window label as the webview label too, so only window patterns decide.
  const struct {
    std::string_view name, window;
    bool local, allowed;
  } cases[] = {
      {"plugin:event|listen", "strip1", true, true},
      {"plugin:event|unlisten", "strip1", true, true},
      {"plugin:event|listen", "strip0", true, true},
      {"plugin:window|scale_factor", "strip0", true, true},
      {"plugin:window|cursor_position", "strip3", true, true},
      {"plugin:window|set_position", "strip0", true, false},
      {"plugin:window|close", "strip0", true, false},
      {"plugin:window|set_ignore_cursor_events", "strip0", true, false},
      {"plugin:webview|create_webview_window", "strip0", true, false},
      {"plugin:app|default_window_icon", "strip0", true, false},
      {"plugin:Event|listen", "strip1", true, false},
      {"plugin:event|listen ", "strip1", true, false},
      {"plugin:event|", "strip1", true, false},
      {"plugin:event|listen", "main", true, false},
      {"plugin:event|listen", "Strip1", true, false},
      {"plugin:event|listen", "", true, false},
      {"plugin:event|listen", "strip1", false, false},
      // Host commands never depend on the table or the window, but answer only the local page.
      {"set_hitboxes", "strip1", true, true},
      {"answer", "main", true, true},
      {"read_dir", "strip0", false, false},
      {"start_fresh", "strip0", false, false},
  };
  // The table is the same for every case; only name, label and locality change.
  for (const auto& c : cases) {
    const framework::Status status =
        framework::permission_gate(table, c.name, c.window, c.window, c.local);
    EXPECT_EQ(status.ok(), c.allowed) << c.name << " from " << c.window << (c.local ? "" : " (remote)");
    if (!status.ok()) {
      // Every refusal, whatever its cause, carries the same message built from the command name.
      EXPECT_EQ(status.error().message, "Command " + std::string(c.name) + " not allowed by ACL");
    }
  }
}

// For every granted key: a strip window on the local page passes, while another window or a remote
// page fails.
TEST(PermissionGate, EveryGrantedKeyNeedsAStripWindowAndTheLocalPage) {
  const framework::ResolvedPermissions table = context::strip_capability();
  for (const auto& [key, grants] : table.allowed) {
    EXPECT_TRUE(framework::permission_gate(table, key, "strip0", "strip0", true).ok()) << key;
    EXPECT_FALSE(framework::permission_gate(table, key, "main", "main", true).ok()) << key;
    EXPECT_FALSE(framework::permission_gate(table, key, "strip0", "strip0", false).ok()) << key;
  }
}

// Hand-built table: one key granted by window pattern "strip*" or by webview pattern "view?", a
// second key granted to remote content on every window, and a denial of the first key for
// "strip9".
TEST(PermissionGate, DenialsWinAndWebviewPatternsCount) {
  framework::ResolvedPermissions table;
  auto pattern = [](std::string_view text) {
    return std::get<framework::WildcardPattern>(framework::compile_wildcard(text));
  };
  framework::Grant by_window{framework::ContentKind::Local, {pattern("strip*")}, {}, {}};
  framework::Grant by_webview{framework::ContentKind::Local, {}, {pattern("view?")}, {}};
  framework::Grant remote{framework::ContentKind::Remote, {pattern("*")}, {}, {}};
  table.allowed["plugin:a|x"] = {by_window, by_webview};
  table.allowed["plugin:a|r"] = {remote};
  table.denied["plugin:a|x"] = {framework::Grant{framework::ContentKind::Local, {pattern("strip9")}, {}, {}}};

  // Allowed through the window pattern alone, though the webview "other" matches nothing.
  EXPECT_TRUE(framework::permission_gate(table, "plugin:a|x", "strip1", "other", true).ok());
  // Allowed through the webview pattern alone: "view?" matches "view1", one character after
  // "view".
  EXPECT_TRUE(framework::permission_gate(table, "plugin:a|x", "other", "view1", true).ok());
  // "strip9" matches both the grant "strip*" and the denial; the denial wins.
  EXPECT_FALSE(framework::permission_gate(table, "plugin:a|x", "strip9", "view1", true).ok());
  // A remote caller is refused here even though the key's only grant is for remote content on "*".
  EXPECT_FALSE(framework::permission_gate(table, "plugin:a|r", "strip1", "view1", false).ok());

  // Once an application declares permissions for its own commands, they go through the table.
  table.app_permissions = true;
  // "answer" has no entry in the table, so once app_permissions is set it is refused.
  EXPECT_FALSE(framework::permission_gate(table, "answer", "strip1", "strip1", true).ok());
}

TEST(PermissionManifests, HoldAllowAndDenyForEveryOperation) {
  const framework::PermissionTables tables = context::permission_tables();
  ASSERT_EQ(tables.manifests.size(), 10u);

  const auto& core = tables.manifests.at("core");
  EXPECT_TRUE(core.permissions.empty());
  ASSERT_TRUE(core.default_set.has_value());
  // Core holds no permissions of its own; its default set lists the nine family defaults in this
  // order.
  const std::vector<std::string> core_order{
      "core:path:default",    "core:event:default", "core:window:default",
      "core:webview:default", "core:app:default",   "core:image:default",
      "core:resources:default", "core:menu:default", "core:tray:default"};
  EXPECT_EQ(core.default_set->permissions, core_order);

  const std::map<std::string, std::size_t> permissions_per_family{
      {"app", 30}, {"event", 8}, {"image", 10}, {"menu", 44}, {"path", 16},
      {"resources", 2}, {"tray", 24}, {"webview", 36}, {"window", 156}};
  std::size_t total = 0, granted = 0;
  for (const auto& [family, count] : permissions_per_family) {
    const auto& manifest = tables.manifests.at("core:" + family);
    EXPECT_EQ(manifest.permissions.size(), count) << family;
    total += manifest.permissions.size();
    ASSERT_TRUE(manifest.default_set.has_value());
    EXPECT_EQ(manifest.default_set->identifier, "default");
    EXPECT_EQ(manifest.default_set->description, "");
    // Every id in a family's default set must name a permission in the same manifest.
    for (const std::string& id : manifest.default_set->permissions) {
      ASSERT_TRUE(manifest.permissions.contains(id)) << id;
      // Each default permission allows exactly the operation that the capability grants.
      const auto& allow = manifest.permissions.at(id).allow;
      ASSERT_EQ(allow.size(), 1u);
      EXPECT_TRUE(tables.resolved.allowed.contains(context::operation_key(family, allow[0]))) << id;
      ++granted;
    }
  }
  EXPECT_EQ(total, 326u);
  // The default sets together hold as many entries as the table has allowed keys, 92.
  EXPECT_EQ(granted, tables.resolved.allowed.size());

  const auto& window = tables.manifests.at("core:window");
  // A deny permission allows nothing and lists the operation it denies.
  const auto& deny = window.permissions.at("deny-set-ignore-cursor-events");
  EXPECT_TRUE(deny.allow.empty());
  EXPECT_EQ(deny.deny, std::vector<std::string>{"set_ignore_cursor_events"});
  EXPECT_EQ(window.permissions.at("allow-scale-factor").allow,
            std::vector<std::string>{"scale_factor"});
}

}  // namespace
