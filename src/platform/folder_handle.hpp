#pragma once
// An open handle of one folder. Files named in it are reached through the handle, so a folder
// swapped for a link after it was opened redirects nothing.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

namespace vorn::platform {

class FolderHandle {
 public:
  // Why a folder could not be opened.
  enum class Failure { Missing, SymbolicLink, NotAFolder, Unreachable };
  struct Opening;

  // Opens the folder at the path itself: a symbolic link there is not followed (a link among the
  // parents is). Never blocks on a FIFO or device standing at the path.
  static Opening open(const std::string& path);

  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&&) = delete;
  FolderHandle(const FolderHandle&) = delete;
  ~FolderHandle();

  // The folder's status as the open handle sees it (owner, permission bits).
  const struct stat& status() const { return status_; }

  // Empties the named file and renews its last-write time when it is a regular file or missing
  // (then created). A link, FIFO, socket, device or folder at the name is left alone: nothing is
  // done and nothing blocks. False when nothing was done.
  bool touch_file(const std::string& name) const;

  // Makes the bytes the whole content of the named file when it is a regular file or missing, so
  // that a reader sees the old content or the whole new one, never a part (a full disk included):
  // the bytes go to a new file, named ".part-" and numbers, made with mode 0666 less the umask,
  // which is then renamed over the name. A link, FIFO, socket, device or folder at the name is
  // left alone and nothing blocks. False when nothing was replaced; the new file is gone then.
  bool replace_file(const std::string& name, std::string_view bytes) const;

  // Removes the named entry itself (a link, not its target; never a folder); false on failure.
  bool remove_file(const std::string& name) const;

  struct LockAttempt;
  // Takes an exclusive lock on the named regular file, made (mode 0600) when missing, without
  // waiting. The lock lasts while the attempt's lock is kept; the kernel drops it when the process
  // ends, however it ends. Programs started later do not inherit it.
  LockAttempt lock_file(const std::string& name) const;

 private:
  FolderHandle(int fd, const struct stat& status) : fd_(fd), status_(status) {}
  int fd_;
  struct stat status_;
};

// A lock taken on a file: the open descriptor that holds it.
class FileLock {
 public:
  explicit FileLock(int fd) : fd_(fd) {}
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  ~FileLock();

 private:
  int fd_;
};

struct FolderHandle::LockAttempt {
  std::optional<FileLock> lock;
  bool held_elsewhere = false;  // another open of the file holds the lock
  std::string failure;          // without a lock: why, in the system's words
};

struct FolderHandle::Opening {
  std::optional<FolderHandle> handle;
  Failure failure = Failure::Unreachable;  // meaningful only without a handle
  // For an Unreachable folder: its entry, when it could be looked at (an unreadable folder's
  // owner and permissions).
  std::optional<struct stat> entry;
};

}  // namespace vorn::platform
