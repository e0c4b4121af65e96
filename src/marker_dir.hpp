#pragma once
// The marker directory shared with the agents' side, the checks before it is used, and the
// heartbeat file in it.
#include <optional>
#include <string>
#include <string_view>

#include "platform/folder_handle.hpp"

namespace vorn {

// VORN_MARKER_DIR when it is set, valid UTF-8 and not empty (unchanged, relative or not); else
// "vorn.agents" in the temporary directory. Worked out afresh on every call.
std::string resolve_marker_dir();

// Appends a file name to a folder text, with a "/" between them unless the folder already ends
// with one. A backslash is an ordinary character.
std::string join_marker_path(std::string_view folder, std::string_view name);

// Why the folder must not be used, judged from its status as an open handle sees it: it must
// belong to `user` and be writable by nobody else. Nothing when it may be used.
std::optional<std::string> marker_folder_refusal(const struct stat& status, uid_t user);

// Opens the marker folder for use: nothing when it is missing, cannot be opened, or is refused
// (a link, not a folder, another user's, writable by others). A refusal is written to standard
// error as one line, once for each folder and reason in a row.
std::optional<platform::FolderHandle> open_marker_folder(const std::string& folder);

// False when `dir` is the marker directory's text and that folder is refused: its listing must
// show no agents. True for every other path, a missing marker folder included.
bool may_list(const std::string& dir);

// Creates the marker directory with its parents (mode 0700), then, when the folder may be used,
// writes the empty ".alive" file in it. Silent but for a refusal.
void touch_alive();

// Body of the heartbeat thread: touch_alive, then 4 s of sleep, forever.
[[noreturn]] void heartbeat_loop();

}  // namespace vorn
