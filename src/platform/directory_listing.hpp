#pragma once
// One enumeration of a directory's entries, "." and ".." left out.
#include <dirent.h>

#include <optional>
#include <string>

namespace vorn::platform {

struct DirectoryEntry {
  // Other: a FIFO, socket or device.
  enum class Kind { Regular, Directory, SymbolicLink, Other };
  std::string name;  // raw bytes as the file system keeps them
  Kind kind = Kind::Other;
};

class DirectoryListing {
 public:
  // Opens an enumeration; nothing when the directory cannot be opened (the empty path included).
  static std::optional<DirectoryListing> open(const std::string& path);

  DirectoryListing(DirectoryListing&& other) noexcept;
  DirectoryListing& operator=(DirectoryListing&&) = delete;
  DirectoryListing(const DirectoryListing&) = delete;
  ~DirectoryListing();

  enum class Step { Entry, Failed, End };
  // Advances to the next entry. After Failed or End the enumeration is over.
  Step next(DirectoryEntry& entry);

 private:
  explicit DirectoryListing(DIR* handle) : handle_(handle) {}
  DIR* handle_;
  bool over_ = false;
};

}  // namespace vorn::platform
