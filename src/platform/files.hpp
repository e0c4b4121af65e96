#pragma once
// File-system services of the host: kinds, times, whole-file reads, folder creation.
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

// The whole content of a regular file (links followed) of at most `limit` bytes; nothing for a
// longer one, for anything else and on any failure. The size is checked before reading and the
// read itself stops past the limit (the file may grow meanwhile). Never blocks on a FIFO, socket
// or device: those are refused before any read.
std::optional<std::string> read_regular_file(const std::string& path, std::size_t limit);

// Creates the folder with every missing parent, each new one private to the user (mode 0700);
// an existing folder is success.
bool create_directories(const std::string& path);

}  // namespace vorn::platform
