// The permission gate for page calls.
#include <algorithm>
#include <string>

#include "framework/acl.hpp"

namespace framework {
namespace {

constexpr std::string_view kBuiltInPrefix = "plugin:";

bool any_matches(const std::vector<WildcardPattern>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const WildcardPattern& p) { return matches(p, label); });
}

// Whether some grant under `name` applies to the calling page.
bool applies(const GrantTable& table, std::string_view name, std::string_view window_label,
             std::string_view webview_label, bool local_content) {
  auto entry = table.find(name);
  if (entry == table.end()) return false;
  return std::any_of(entry->second.begin(), entry->second.end(), [&](const Grant& grant) {
    if (grant.content != ContentKind::Local || !local_content) return false;
    return any_matches(grant.windows, window_label) || any_matches(grant.webviews, webview_label);
  });
}

Error refusal(std::string_view name) {
  return Error{"Command " + std::string(name) + " not allowed by ACL"};
}

}  // namespace

Status permission_gate(const ResolvedPermissions& table, std::string_view name,
                       std::string_view window_label, std::string_view webview_label,
                       bool local_content) {
  if (!name.starts_with(kBuiltInPrefix) && !table.app_permissions) {
    // The program's own commands read files and start processes: they answer only its own page,
    // never a page from a remote address that a window may have been led to.
    if (local_content) return {};
    return refusal(name);
  }
  const bool denied = applies(table.denied, name, window_label, webview_label, local_content);
  if (!denied && applies(table.allowed, name, window_label, webview_label, local_content)) return {};
  return refusal(name);
}

}  // namespace framework
