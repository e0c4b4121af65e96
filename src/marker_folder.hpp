#pragma once
// The checks before the marker folder is used: only a folder of the user's own that nobody else
// may write to is written to or listed for the page.
#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/folder_handle.hpp"

namespace vorn {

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

}  // namespace vorn
