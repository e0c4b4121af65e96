#pragma once
// Capabilities in resolved form and the permission gate for built-in page operations.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.hpp"

namespace framework {

// A compiled wildcard pattern ("*" any run, "?" one character, "[...]" a class), matched
// case-sensitively against whole labels.
struct WildcardPattern {
  std::string text;
  // Compiled tokens; the representation is the matcher's own.
  struct Token {
    enum class Kind { Literal, AnyRun, AnyOne } kind;
    char32_t character = 0;
  };
  std::vector<Token> tokens;
  bool has_wildcard = false;
  bool has_recursive_wildcard = false;
};

bool matches(const WildcardPattern& pattern, std::string_view label);

enum class ContentKind { Local, Remote };

struct Grant {
  ContentKind content = ContentKind::Local;
  std::string remote_url_pattern;  // only for Remote
  std::vector<WildcardPattern> windows;
  std::vector<WildcardPattern> webviews;
  std::optional<std::uint64_t> scope;
};

struct ResolvedPermissions {
  std::map<std::string, std::vector<Grant>> allowed;
  std::map<std::string, std::vector<Grant>> denied;
  std::map<std::uint64_t, std::string> command_scopes;
  std::map<std::string, std::string> global_scopes;
  bool app_permissions = false;
};

// Decides a built-in page operation ("plugin:..."): allowed when some grant's content matches the
// page and one of its window patterns matches the window label (or a web-view pattern the web-view
// label). Refusal text: "Command " + name + " not allowed by ACL".
Status permission_gate(const ResolvedPermissions& table, std::string_view name,
                       std::string_view window_label, std::string_view webview_label,
                       bool local_content);

}  // namespace framework
