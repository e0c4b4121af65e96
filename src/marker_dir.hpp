#pragma once
// The marker directory shared with the agents' side, and the heartbeat file in it.
#include <string>
#include <string_view>

namespace vorn {

// VORN_MARKER_DIR when it is set, valid UTF-8 and not empty (unchanged, relative or not); else
// "vorn.agents" in the temporary directory. Worked out afresh on every call.
std::string resolve_marker_dir();

// Appends a file name to a folder text, with a "/" between them unless the folder already ends
// with one. A backslash is an ordinary character.
std::string join_marker_path(std::string_view folder, std::string_view name);

// Creates the marker directory with its parents (mode 0700), then, when the folder may be used,
// writes the empty ".alive" file in it. Silent but for a refusal.
void touch_alive();

// Body of the heartbeat thread: touch_alive, then 4 s of sleep, forever.
[[noreturn]] void heartbeat_loop();

}  // namespace vorn
