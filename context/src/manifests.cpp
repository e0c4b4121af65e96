// The framework's permission manifests: one per family of built-in page operations, holding an
// allow and a deny permission for every operation and the family's default set, and "core", whose
// default set names the nine family default sets.
#include "context/capability.hpp"

namespace context {
namespace {

// The order in which the core default set lists the family default sets.
constexpr std::string_view kCoreDefaultOrder[] = {"path", "event",     "window", "webview", "app",
                                                  "image", "resources", "menu",   "tray"};

// "allow-" / "deny-" + the operation's name with "-" for "_".
std::string permission_identifier(std::string_view verb, std::string_view operation) {
  std::string id(verb);
  id += '-';
  for (char c : operation) id += c == '_' ? '-' : c;
  return id;
}

void add_operation(framework::PermissionManifest& manifest, std::string_view operation) {
  framework::Permission allow{permission_identifier("allow", operation), {std::string(operation)}, {}};
  framework::Permission deny{permission_identifier("deny", operation), {}, {std::string(operation)}};
  manifest.permissions.emplace(allow.identifier, std::move(allow));
  manifest.permissions.emplace(deny.identifier, std::move(deny));
}

framework::PermissionManifest family_manifest(const OperationFamily& family) {
  framework::PermissionManifest manifest;
  framework::PermissionSet defaults{"default", "", {}};
  for (std::string_view operation : family.default_operations) {
    add_operation(manifest, operation);
    defaults.permissions.push_back(permission_identifier("allow", operation));
  }
  for (std::string_view operation : family.other_operations) add_operation(manifest, operation);
  manifest.default_set = std::move(defaults);
  return manifest;
}

framework::PermissionManifest core_manifest() {
  framework::PermissionManifest manifest;
  framework::PermissionSet defaults{"default", "", {}};
  for (std::string_view family : kCoreDefaultOrder) {
    defaults.permissions.push_back("core:" + std::string(family) + ":default");
  }
  manifest.default_set = std::move(defaults);
  return manifest;
}

}  // namespace

framework::PermissionTables permission_tables() {
  framework::PermissionTables tables;
  tables.manifests.emplace("core", core_manifest());
  for (const OperationFamily& family : operation_families()) {
    tables.manifests.emplace("core:" + std::string(family.name), family_manifest(family));
  }
  tables.resolved = strip_capability();
  return tables;
}

}  // namespace context
