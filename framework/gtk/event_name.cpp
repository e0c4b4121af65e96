/*
 * Accepts a name only when each byte is an ASCII letter, digit, '-', '/', ':' or '_'; an empty
 * name passes.
 */
#include <algorithm>

#include "framework/event.hpp"

namespace framework {

bool is_valid_event_name(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '/' || c == ':' || c == '_';
  });
}

}  // namespace framework
