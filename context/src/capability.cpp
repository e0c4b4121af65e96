// The strip windows' capability in resolved form.
#include <algorithm>

#include "context/capability.hpp"
#include "context/config.hpp"

namespace context {
namespace {
constexpr std::string_view kStripPattern = "strip*";

// Builds one key per default operation of every family, such as "plugin:app|name", and sorts them
// into ascending byte order.
std::vector<std::string> default_operation_keys() {
  std::vector<std::string> keys;
  for (const OperationFamily& family : operation_families()) {
    for (std::string_view operation : family.default_operations) {
      keys.push_back(operation_key(family.name, operation));
    }
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace

std::variant<framework::WildcardPattern, framework::PatternError> parse_strip_pattern() {
  return framework::compile_wildcard(kStripPattern);
}

framework::ResolvedPermissions strip_capability() {
  framework::ResolvedPermissions table;
  // The pattern is compiled again for each key because each grant holds its own pattern; a compile
  // fault throws at the first key, before anything is returned.
  for (std::string& key : default_operation_keys()) {
    auto compiled = parse_strip_pattern();
    if (auto* error = std::get_if<framework::PatternError>(&compiled)) {
      // The message carries the error's position and text from the framework's PatternError.
      throw ContextBuildFailure("the window pattern \"" + std::string(kStripPattern) +
                                "\" does not parse at " + std::to_string(error->position) + ": " +
                                error->message);
    }
    framework::Grant grant;
    grant.content = framework::ContentKind::Local;
    grant.windows.push_back(std::get<framework::WildcardPattern>(std::move(compiled)));
    std::vector<framework::Grant> grants;
    grants.push_back(std::move(grant));
    // A repeated key would replace the earlier grant list rather than add a second grant.
    table.allowed.insert_or_assign(std::move(key), std::move(grants));
  }
  table.app_permissions = false;
  return table;
}

}  // namespace context
