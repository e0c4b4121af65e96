#pragma once
// The application's own pages: those served from its page files under this scheme and origin.
// Only they get the page bridge and the page socket, and only their calls are answered.
#include <string_view>

namespace framework {

inline constexpr const char* own_scheme = "vorn";
inline constexpr std::string_view own_origin = "vorn://localhost/";

inline bool is_own_address(std::string_view uri) { return uri.starts_with(own_origin); }

}  // namespace framework
