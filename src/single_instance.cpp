/*
 * Keeps one Vorn per display. keep_to_one_instance turns DISPLAY into a session key with
 * display_session and picks a lock folder and file name with instance_lock_place. claim_instance
 * then opens that folder through a FolderHandle, refuses it unless it is the user's own with no
 * group or other permission bits, and tries a non-blocking exclusive lock on the file. The caller
 * keeps the claim, and with it the lock. A lock held elsewhere ends the process with code 0; any
 * other failure goes to standard error and the start goes on unchecked.
 */
#include "single_instance.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/environment.hpp"
#include "platform/files.hpp"

namespace vorn {
namespace {

// The empty text is refused, and so is any sign or space: only ASCII digits pass.
bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Why the folder must not hold the lock: anyone else who can enter it could hold the lock.
std::optional<std::string> lock_folder_refusal(const struct stat& status, uid_t user) {
  if (status.st_uid != user)
    return "it belongs to another user (uid " + std::to_string(status.st_uid) + ")";
  // Read and execute bits count too, so 0700 passes and 0750 is refused.
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0) return "other users may enter it";
  return std::nullopt;
}

std::string opening_failure(platform::FolderHandle::Failure failure) {
  using Failure = platform::FolderHandle::Failure;
  switch (failure) {
    case Failure::Missing: return "it is missing";
    case Failure::SymbolicLink: return "it is a symbolic link";
    case Failure::NotAFolder: return "it is not a folder";
    case Failure::Unreachable: break;
  }
  return "it cannot be opened";
}

void say(const std::string& line) {
  const std::string text = "vorn: " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::optional<std::string> display_session(std::string_view display) {
  // Only the part after the last slash counts, so "/a/b/host:0" is read as "host:0".
  if (const auto slash = display.rfind('/'); slash != std::string_view::npos) display.remove_prefix(slash + 1);
  const auto colon = display.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = display.substr(0, colon);
  std::string_view number = display.substr(colon + 1);
  // The screen number must be digits but is then dropped, so ":0.1" and ":0" share a lock.
  if (const auto dot = number.find('.'); dot != std::string_view::npos) {
    if (!all_digits(number.substr(dot + 1))) return std::nullopt;
    number = number.substr(0, dot);
  }
  if (!all_digits(number)) return std::nullopt;
  while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
  // "unix:0" and ":0" both give ":0"; "remote:10.0" gives "remote:10".
  const bool local = host.empty() || host == "unix";
  return (local ? std::string() : std::string(host)) + ":" + std::string(number);
}

std::optional<InstanceLockPlace> instance_lock_place(const std::string& session,
                                                     const std::optional<std::string>& runtime_dir,
                                                     const std::optional<std::string>& cache_dir,
                                                     const std::string& machine) {
  const std::string lock = "display-" + session + ".lock";
  // Only an absolute runtime folder is used; for session ":0" the lock is "display-:0.lock".
  if (runtime_dir && runtime_dir->starts_with('/')) return InstanceLockPlace{*runtime_dir + "/vorn-instance", lock};
  if (!cache_dir) return std::nullopt;
  // Only in the cache folder does the file name carry the host name, so two machines using the
  // same cache folder take different locks: host "box" gives "box-display-:0.lock". A slash
  // becomes "_" to keep the name one path component.
  std::string on_machine = machine.empty() ? "unnamed" : machine;
  std::replace(on_machine.begin(), on_machine.end(), '/', '_');
  return InstanceLockPlace{*cache_dir + "/vorn-instance", on_machine + "-" + lock};
}

InstanceClaim claim_instance(const InstanceLockPlace& place, uid_t user) {
  InstanceClaim claim;
  // The result is not checked: opening the folder below reports any failure.
  platform::create_directories(place.folder);
  auto opening = platform::FolderHandle::open(place.folder);
  if (!opening.handle) {
    claim.reason = place.folder + ": " + opening_failure(opening.failure);
    return claim;
  }
  // The status comes from the open handle, so the folder judged is the very one the lock file is
  // made in.
  if (auto refusal = lock_folder_refusal(opening.handle->status(), user)) {
    claim.reason = place.folder + ": " + *refusal;
    return claim;
  }
  auto attempt = opening.handle->lock_file(place.name);
  if (attempt.lock) {
    claim.outcome = InstanceClaim::Outcome::First;
    claim.lock.emplace(std::move(*attempt.lock));
  } else if (attempt.held_elsewhere) {
    claim.outcome = InstanceClaim::Outcome::AlreadyRunning;
  } else {
    claim.reason = place.folder + "/" + place.name + ": " + attempt.failure;
  }
  return claim;
}

InstanceClaim keep_to_one_instance() {
  // Without a display name the start fails on its own, and says why.
  const auto display = platform::environment_value("DISPLAY");
  const auto session = display ? display_session(*display) : std::nullopt;
  // With no DISPLAY, or one that does not parse, the start goes on with nothing said.
  if (!session) return {};
  const auto place = instance_lock_place(*session, platform::environment_value("XDG_RUNTIME_DIR"),
                                         platform::user_cache_directory(), platform::machine_name());
  if (!place) {
    say("cannot tell whether Vorn is already running on display " + *session +
        ": there is neither a runtime nor a home folder; starting all the same");
    return {};
  }
  InstanceClaim claim = claim_instance(*place, platform::effective_user());
  switch (claim.outcome) {
    case InstanceClaim::Outcome::First: break;
    case InstanceClaim::Outcome::AlreadyRunning:
      say("Vorn is already running on display " + *session);
      // exit does not return, so this case never falls into Unchecked.
      std::exit(0);
    case InstanceClaim::Outcome::Unchecked:
      say("cannot tell whether Vorn is already running on display " + *session + " (" + claim.reason +
          "); starting all the same");
      break;
  }
  return claim;
}

}  // namespace vorn
