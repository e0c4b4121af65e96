#pragma once
// The application context: everything the program says about itself, handed to build_app.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/acl.hpp"
#include "framework/assets.hpp"
#include "framework/image.hpp"

namespace framework {

struct WindowConfig {
  std::string label;
};

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;  // windows opened when the loop is ready
  bool global_page_bridge = false;
  std::optional<std::string> content_security_policy;
  std::optional<std::string> dev_content_security_policy;
  std::string page_location;
  std::vector<std::string> bundle_icons;
};

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;
};

struct ProductFacts {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// One permission of a manifest: allows or denies exactly the listed operations.
struct Permission {
  std::string identifier;
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};
struct PermissionSet {
  std::string identifier;
  std::string description;
  std::vector<std::string> permissions;
};
struct PermissionManifest {
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionSet> sets;
  std::optional<PermissionSet> default_set;
};

struct PermissionTables {
  std::map<std::string, PermissionManifest> manifests;  // "core", "core:app", ...
  ResolvedPermissions resolved;                          // the strip capability
};

struct AppContext {
  AppConfig config;
  ProductFacts facts;
  Image default_icon;
  PermissionTables permissions;
  const PageFiles* page_files = nullptr;
  std::vector<std::string_view> page_api_script;  // installed in every page
};

}  // namespace framework
