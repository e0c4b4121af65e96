/*
 * Enumerates a directory through readdir, skipping "." and "..", and takes each entry's kind from
 * the record or, when the record leaves it unknown, from fstatat without following links. open
 * gives nothing for an empty path or a failed opendir. The move constructor takes the DIR pointer
 * and leaves the source null, so only one destructor closes it. Once readdir returns null, over_
 * stays set, so every later next call answers End, even after Failed.
 */
#include "platform/directory_listing.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace vorn::platform {
namespace {

// An entry whose type stays unknown counts as Other, never as a file.
DirectoryEntry::Kind kind_of(unsigned char type) {
  switch (type) {
    case DT_REG: return DirectoryEntry::Kind::Regular;
    case DT_DIR: return DirectoryEntry::Kind::Directory;
    case DT_LNK: return DirectoryEntry::Kind::SymbolicLink;
    default: return DirectoryEntry::Kind::Other;
  }
}

}  // namespace

std::optional<DirectoryListing> DirectoryListing::open(const std::string& path) {
  if (path.empty()) return std::nullopt;
  DIR* handle = ::opendir(path.c_str());
  if (handle == nullptr) return std::nullopt;
  return DirectoryListing(handle);
}

DirectoryListing::DirectoryListing(DirectoryListing&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), over_(other.over_) {}

DirectoryListing::~DirectoryListing() {
  if (handle_ != nullptr) ::closedir(handle_);
}

DirectoryListing::Step DirectoryListing::next(DirectoryEntry& entry) {
  if (over_ || handle_ == nullptr) return Step::End;
  for (;;) {
    // readdir returns null both at the end and on error and sets errno only on error, so errno is
    // cleared first to tell the two apart.
    errno = 0;
    struct dirent* record = ::readdir(handle_);
    if (record == nullptr) {
      over_ = true;
      return errno == 0 ? Step::End : Step::Failed;
    }
    const char* name = record->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    entry.name.assign(name);
    entry.kind = kind_of(record->d_type);
    if (record->d_type == DT_UNKNOWN) {
      // Some file systems leave the type out of the record: ask for the entry itself.
      struct stat info {};
      // When fstatat fails, the kind stays Other, which kind_of gave for DT_UNKNOWN.
      if (::fstatat(::dirfd(handle_), name, &info, AT_SYMLINK_NOFOLLOW) == 0)
        entry.kind = kind_of(IFTODT(info.st_mode));
    }
    return Step::Entry;
  }
}

}  // namespace vorn::platform
