#pragma once
// The program's built-in identity: configuration and package facts.
#include <optional>
#include <stdexcept>
#include <string_view>

#include "framework/context.hpp"

namespace context {

// Thrown when a built-in value cannot be used; building the context stops with it.
struct ContextBuildFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The application's reverse-domain identifier (names its per-user folders).
inline constexpr std::string_view kAppIdentifier = "org.vorn.desk";

framework::AppConfig app_config();

// Parses a Semantic Versioning 2.0.0 text; nothing when it is not one.
std::optional<framework::SemanticVersion> parse_semantic_version(std::string_view text);

// Throws ContextBuildFailure when the built-in version text is not a semantic version.
framework::ProductFacts product_facts();

}  // namespace context
