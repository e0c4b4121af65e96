#pragma once
// Capabilities in resolved form and the permission gate for built-in page operations.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/result.hpp"

namespace framework {

// A compiled wildcard pattern ("*" any run, "?" one character), matched case-sensitively against
// whole labels.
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

// Why a pattern text is malformed: the character position (counted in characters from 0) and a
// message.
struct PatternError {
  std::size_t position = 0;
  std::string message;
};

// Compiles a pattern text: "*" is any run (a run of two or more stars is the recursive wildcard,
// which matches the same), "?" one character; character classes ("[") are not supported and are an
// error. Every other character is itself. Texts are UTF-8.
std::variant<WildcardPattern, PatternError> compile_wildcard(std::string_view text);

// Whether the whole label matches: case-sensitive, no special meaning for "/", "\\" or a leading ".".
bool matches(const WildcardPattern& pattern, std::string_view label);

enum class ContentKind { Local, Remote };

struct Grant {
  // The gate is not told a remote page's address, so a Remote grant never applies; the program's
  // own table holds only Local grants.
  ContentKind content = ContentKind::Local;
  std::vector<WildcardPattern> windows;
  std::vector<WildcardPattern> webviews;
  std::optional<std::uint64_t> scope;
};

// Operation key ("plugin:event|listen") to its grants; keys compare byte for byte.
using GrantTable = std::map<std::string, std::vector<Grant>, std::less<>>;

struct ResolvedPermissions {
  GrantTable allowed;
  GrantTable denied;
  std::map<std::uint64_t, std::string> command_scopes;
  std::map<std::string, std::string> global_scopes;
  bool app_permissions = false;
};

// Decides a page call. A name without the "plugin:" prefix is a host command: unless the table
// declares application permissions it passes untouched from local content and is refused to a
// remote page. A built-in operation ("plugin:...") runs when
// no applicable grant denies it and some grant allows it; a grant applies when the page is local
// content and one of its window patterns matches the window label (or a web-view pattern the
// web-view label). Refusal text: "Command " + name + " not allowed by ACL".
Status permission_gate(const ResolvedPermissions& table, std::string_view name,
                       std::string_view window_label, std::string_view webview_label,
                       bool local_content);

}  // namespace framework
