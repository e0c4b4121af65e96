#pragma once
// One Vorn per user and X display: a second start in the same session says so and ends, leaving
// the first alone. The guard is an exclusive lock on a file in a folder only the user can enter,
// so no other user can take it, and the kernel drops it when its holder ends, however it ends.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/folder_handle.hpp"

namespace vorn {

// The X display that a DISPLAY value names, spelled one way: the screen, a protocol and a local
// connection's host ("unix", or none) are dropped, so ":0", ":0.0" and "unix:0" are all ":0",
// while ":1" and "otherhost:0" are other displays. Nothing for a value that names no X display.
std::optional<std::string> display_session(std::string_view display);

// Where a session's lock lies: in the folder "vorn-instance" of the runtime folder (an absolute
// XDG_RUNTIME_DIR) or, in a session without one, of the user's cache folder, which may be shared
// between machines: there the machine's name is part of the lock's.
struct InstanceLockPlace {
  std::string folder;
  std::string name;
};
std::optional<InstanceLockPlace> instance_lock_place(const std::string& session,
                                                     const std::optional<std::string>& runtime_dir,
                                                     const std::optional<std::string>& cache_dir,
                                                     const std::string& machine);

struct InstanceClaim {
  enum class Outcome { First, AlreadyRunning, Unchecked };
  Outcome outcome = Outcome::Unchecked;
  std::optional<platform::FileLock> lock;  // First: the session is this process's while it is kept
  std::string reason;                      // Unchecked: why no lock could be asked for
};

// Takes the session's lock in its place, making the folder (private to the user) when missing.
// The folder must be `user`'s own and closed to every other user, or nothing is locked there.
InstanceClaim claim_instance(const InstanceLockPlace& place, uid_t user);

// At the program's start, from DISPLAY and the user's folders: when another Vorn holds this
// session, says so in one line on standard error and ends the process with status 0. Otherwise
// the claim is returned, to be kept for the life of the process: it holds the lock. Where the
// check cannot be made, the start goes on (a guard that fails must not keep Vorn away), and one
// line says why.
[[nodiscard]] InstanceClaim keep_to_one_instance();

}  // namespace vorn
