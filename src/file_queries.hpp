#pragma once
// The page's read-only file commands: a file's time, a file's text, a directory's files.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/directory_listing.hpp"

namespace vorn {

// Last-write time in whole milliseconds since 1970 (the part below a millisecond dropped), or -1
// for a time before 1970 and for any failure (missing file, dangling link, empty path).
double file_mtime_ms(std::string path);

// The largest file read_text answers: far above any agent file, small enough that a pass over a
// folder holding a huge file costs no more than one without it.
inline constexpr std::size_t kTextLimit = 1024 * 1024;

// The whole file as text when it is a regular file of at most kTextLimit bytes holding valid
// UTF-8; "" otherwise.
std::string read_text_or_empty(std::string path);

// The next entry of the listing that is a regular file (not a folder, link, FIFO, socket or
// device), its name as UTF-8 text; nothing when the listing is over or has failed.
std::optional<std::string> next_file_name(platform::DirectoryListing& listing);

// The names of the directory's regular files in enumeration order; empty when it cannot be read or
// is the refused marker folder (may_list). While VORN_DEBUG is set, first writes one line with the
// count of all entries to standard error, 0 for a folder that is not read.
std::vector<std::string> list_dir_files(std::string dir);

}  // namespace vorn
