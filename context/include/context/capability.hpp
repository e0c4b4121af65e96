#pragma once
// The strip windows' capability and the framework's permission manifests.
#include <span>
#include <string_view>

#include "framework/acl.hpp"
#include "framework/context.hpp"

namespace context {

// One family of the framework's built-in page operations: those its default set grants and the
// rest, each list in ascending byte order.
struct OperationFamily {
  std::string_view name;  // "app", "event", ... (the key part after "plugin:")
  std::span<const std::string_view> default_operations;
  std::span<const std::string_view> other_operations;
};

// The nine families, in ascending byte order of their names.
std::span<const OperationFamily> operation_families();

// The built-in operation key: "plugin:" + family + "|" + operation.
std::string operation_key(std::string_view family, std::string_view operation);

// Compiles the strip windows' label pattern "strip*"; a new pattern on every call.
std::variant<framework::WildcardPattern, framework::PatternError> parse_strip_pattern();

// The resolved capability: every default operation allowed for local pages in windows whose label
// matches "strip*", one grant per key with its own compiled pattern; nothing denied, no scopes.
// Throws ContextBuildFailure (config.hpp) should the pattern not compile.
framework::ResolvedPermissions strip_capability();

// The framework's ten permission manifests keyed by name ("core", "core:app", ...) and the strip
// capability.
framework::PermissionTables permission_tables();

}  // namespace context
