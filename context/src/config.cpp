// The program's identity, configuration and package facts.
#include "context/config.hpp"

namespace context {
namespace {
constexpr std::string_view kProductName = "Vorn";
constexpr std::string_view kVersion = "2.5.0";
}  // namespace

// Returns the same values on every call and reads no file or environment.
framework::AppConfig app_config() {
  framework::AppConfig config;
  config.product_name = kProductName;
  config.version = kVersion;
  config.identifier = kAppIdentifier;
  // No configured windows: the host opens its strip windows itself.
  config.windows = {};
  config.global_page_bridge = true;
  config.content_security_policy = std::nullopt;
  config.dev_content_security_policy = std::nullopt;
  config.page_location = "../dist";
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"};
  return config;
}

framework::ProductFacts product_facts() {
  // Uses the same kVersion text as app_config, so the configuration and the facts cannot disagree;
  // "2.5.0" parses to major 2, minor 5, patch 0, with no pre-release or build part.
  std::optional<framework::SemanticVersion> version = parse_semantic_version(kVersion);
  // A bad version text is only found at run time, here, and the ContextBuildFailure stops building
  // the context.
  if (!version) {
    throw ContextBuildFailure("the version \"" + std::string(kVersion) +
                              "\" is not a semantic version");
  }
  framework::ProductFacts facts;
  facts.name = kProductName;
  facts.version = std::move(*version);
  facts.authors = "";
  // The escape is an em dash.
  facts.description = "Vorn \u2014 desk pets for your coding agents";
  facts.package_name = "vorn-desktop";
  return facts;
}

}  // namespace context
