#pragma once
// File-system services of the host: kinds, times, whole-file reads and writes, removal.
#include <cstdint>
#include <optional>
#include <string>

namespace vorn::platform {

// Last-write time of what the path names, links followed: whole seconds since 1970 (negative
// before it) and the nanoseconds within that second.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};
std::optional<FileTime> modification_time(const std::string& path);

// True when the path names a directory, links followed.
bool is_directory(const std::string& path);

// The whole content of a regular file (links followed); nothing for anything else or on any
// failure. Never blocks on a FIFO, socket or device: those are refused before any read.
std::optional<std::string> read_regular_file(const std::string& path);

// Creates or truncates the file and writes the bytes; false on failure.
bool write_file(const std::string& path, const std::string& bytes);

// Removes the directory entry itself (a link, not its target); false on failure.
bool remove_entry(const std::string& path);

// Creates the folder with every missing parent; an existing folder is success.
bool create_directories(const std::string& path);

}  // namespace vorn::platform
