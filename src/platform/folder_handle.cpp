#include "platform/folder_handle.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace vorn::platform {
namespace {

void classify_failure(const std::string& path, int error, FolderHandle::Opening& opening) {
  using Failure = FolderHandle::Failure;
  if (error == ENOENT) {
    opening.failure = Failure::Missing;
    return;
  }
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0) return;
  opening.failure = S_ISLNK(entry.st_mode)    ? Failure::SymbolicLink
                    : !S_ISDIR(entry.st_mode) ? Failure::NotAFolder
                                              : Failure::Unreachable;
  if (opening.failure == Failure::Unreachable) opening.entry = entry;
}

bool write_all(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// Looks at the entry before anything opens it: opening a device can have effects of its own.
bool is_regular_or_missing(int folder, const std::string& name) {
  struct stat entry {};
  if (::fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) return S_ISREG(entry.st_mode);
  return errno == ENOENT;
}

struct PartFile {
  int fd;
  std::string name;
};

// A new, empty file in the folder under a name that nothing else holds; a name left behind by an
// earlier process with the same process id is passed over.
std::optional<PartFile> create_part_file(int folder) {
  static std::atomic<unsigned> next{0};
  constexpr int kAttempts = 64;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = ".part-" + std::to_string(::getpid()) + "-" + std::to_string(next++);
    int fd = ::openat(folder, name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) return PartFile{fd, std::move(name)};
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

FolderHandle::Opening FolderHandle::open(const std::string& path) {
  Opening opening;
  if (path.empty()) {
    opening.failure = Failure::Missing;
    return opening;
  }
  // O_DIRECTORY refuses a FIFO or device before it is opened, so opening one has no effect.
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    classify_failure(path, errno, opening);
    return opening;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    ::close(fd);
    return opening;
  }
  opening.handle.emplace(FolderHandle(fd, status));
  return opening;
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), status_(other.status_) {}

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderHandle::touch_file(const std::string& name) const {
  if (!is_regular_or_missing(fd_, name)) return false;
  // No O_TRUNC: only a file confirmed regular after opening is emptied. O_NONBLOCK keeps a FIFO
  // swapped in meanwhile from blocking the open.
  int fd = ::openat(fd_, name.c_str(),
                    O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat entry {};
  // Emptying an empty file changes no time by itself: the heartbeat relies on a fresh one.
  bool ok = ::fstat(fd, &entry) == 0 && S_ISREG(entry.st_mode) && ::ftruncate(fd, 0) == 0 &&
            ::futimens(fd, nullptr) == 0;
  return ::close(fd) == 0 && ok;
}

bool FolderHandle::replace_file(const std::string& name, std::string_view bytes) const {
  if (!is_regular_or_missing(fd_, name)) return false;
  auto part = create_part_file(fd_);
  if (!part) return false;
  bool ok = write_all(part->fd, bytes);
  ok = ::close(part->fd) == 0 && ok;
  // The rename takes the entry at the name away without opening or following it, so whatever
  // was swapped in there since the look above is neither written to nor waited on.
  ok = ok && ::renameat(fd_, part->name.c_str(), fd_, name.c_str()) == 0;
  if (!ok) ::unlinkat(fd_, part->name.c_str(), 0);
  return ok;
}

bool FolderHandle::remove_file(const std::string& name) const {
  return ::unlinkat(fd_, name.c_str(), 0) == 0;
}

FolderHandle::LockAttempt FolderHandle::lock_file(const std::string& name) const {
  LockAttempt attempt;
  // O_NONBLOCK: a FIFO put at the name must not hold the open; it is refused right after.
  int fd = ::openat(fd_, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                    0600);
  if (fd < 0) {
    attempt.failure = std::strerror(errno);
    return attempt;
  }
  struct stat entry {};
  int locked = -1;
  if (::fstat(fd, &entry) != 0) {
    attempt.failure = std::strerror(errno);
  } else if (!S_ISREG(entry.st_mode)) {
    attempt.failure = "it is not a regular file";
  } else {
    do locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
      attempt.held_elsewhere = errno == EWOULDBLOCK;
      attempt.failure = std::strerror(errno);
    }
  }
  if (locked != 0) {
    ::close(fd);
    return attempt;
  }
  attempt.lock.emplace(fd);
  return attempt;
}

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace vorn::platform
