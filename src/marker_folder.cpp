#include "marker_folder.hpp"

#include <cstdio>
#include <mutex>

#include "marker_dir.hpp"
#include "platform/environment.hpp"

namespace vorn {

std::optional<std::string> marker_folder_refusal(const struct stat& status, uid_t user) {
  if (!S_ISDIR(status.st_mode)) return "it is not a folder";
  if (status.st_uid != user)
    return "it belongs to another user (uid " + std::to_string(status.st_uid) + ")";
  // With an access list, the group bits carry its widest grant: a grant to anyone shows here.
  if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "other users may write to it";
  return std::nullopt;
}

namespace {

// The folder as it goes into the one-line notice: control characters (a line break in a folder
// name, say) are written as escapes so the notice stays one line.
std::string one_line(const std::string& text) {
  std::string shown;
  shown.reserve(text.size());
  for (const unsigned char c : text) {
    if (c >= 0x20 && c != 0x7f && c != '\\') {
      shown += static_cast<char>(c);
      continue;
    }
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02x", c);
    shown += escape;
  }
  return shown;
}

// The last refusal written, so the heartbeat and every scan pass do not repeat it. Shared by the
// heartbeat thread and the event loop.
class RefusalNotice {
 public:
  void refused(const std::string& folder, const std::string& reason) {
    std::lock_guard lock(mutex_);
    if (said_ && folder == folder_ && reason == reason_) return;
    said_ = true;
    folder_ = folder;
    reason_ = reason;
    const std::string line = "vorn: not using the marker folder " + one_line(folder) + ": " + reason + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  // A folder taken into use: a later refusal is news again.
  void accepted() {
    std::lock_guard lock(mutex_);
    said_ = false;
  }

 private:
  std::mutex mutex_;
  bool said_ = false;
  std::string folder_;
  std::string reason_;
};

RefusalNotice& refusal_notice() {
  static RefusalNotice notice;
  return notice;
}

struct Checked {
  std::optional<platform::FolderHandle> handle;
  bool refused = false;
};

Checked check_marker_folder(const std::string& folder) {
  using Failure = platform::FolderHandle::Failure;
  Checked checked;
  auto opening = platform::FolderHandle::open(folder);
  std::optional<std::string> reason;
  if (!opening.handle) {
    // A missing or unreachable folder is no refusal: it is simply not there to use.
    if (opening.failure == Failure::SymbolicLink) reason = "it is a symbolic link";
    else if (opening.failure == Failure::NotAFolder) reason = "it is not a folder";
    // An unreadable folder of another user is refused as such, not passed over in silence.
    else if (opening.entry) reason = marker_folder_refusal(*opening.entry, platform::effective_user());
  } else {
    reason = marker_folder_refusal(opening.handle->status(), platform::effective_user());
  }
  if (reason) {
    refusal_notice().refused(folder, *reason);
    checked.refused = true;
  } else if (opening.handle) {
    refusal_notice().accepted();
    checked.handle.emplace(std::move(*opening.handle));
  }
  return checked;
}

}  // namespace

std::optional<platform::FolderHandle> open_marker_folder(const std::string& folder) {
  return std::move(check_marker_folder(folder).handle);
}

bool may_list(const std::string& dir) {
  if (dir != resolve_marker_dir()) return true;
  return !check_marker_folder(dir).refused;
}

}  // namespace vorn
