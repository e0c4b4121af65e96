#pragma once
// One call of a page as its envelope carries it, the same over every transport: the JSON text
// {"cmd": name, "args": value, "wait": false}, "args" and "wait" optional.
#include <cstddef>
#include <string>
#include <string_view>

#include "framework/invoke.hpp"
#include "framework/result.hpp"

namespace framework {

// The deepest JSON a page's call may hold. The page's deepest call, set_hitboxes with its boxes
// as arrays, has four levels; a value nested deeper is refused before anything below that level
// is built, so no call makes the parser build (and the loop then free) a tower of values.
inline constexpr std::size_t max_call_depth = 64;

struct PageCall {
  std::string name;
  InvokeBody args;     // the envelope's "args", an empty object when it has none
  bool waited = true;  // false: "wait" is false, the page reads no answer
};

// The call, or why the text is none: not JSON, nested deeper than max_call_depth, no object with
// a string "cmd".
Result<PageCall> read_page_call(std::string_view text);

// nlohmann::json::parse with the depth limit above: the value, or why the text is not one.
Result<Json> parse_bounded_json(std::string_view text);

}  // namespace framework
