#pragma once
// Environment, temporary-directory and user queries.
#include <sys/types.h>

#include <optional>
#include <string>

namespace vorn::platform {

// The variable's raw value, or nothing when it is not set.
std::optional<std::string> environment_value(const char* name);

// Keeps a copy of the environment as the process started with it, before the toolkit sets its
// own variables (GDK_BACKEND); programs started for the user get that copy. Call once, on the
// first thread, before any other thread runs.
void keep_start_environment();

// The kept copy, null-terminated, for exec; this process's environment when none was kept.
char* const* start_environment();

// The system's temporary directory: TMPDIR when set and not empty, else "/tmp".
std::string temporary_directory();

// The user this process acts as when it touches files (its effective user id).
uid_t effective_user();

// The user's cache folder: XDG_CACHE_HOME when it is an absolute path, else ".cache" in the home
// folder (HOME, or the user database's entry); nothing when no home folder is known.
std::optional<std::string> user_cache_directory();

// This machine's host name; empty when the system gives none.
std::string machine_name();

}  // namespace vorn::platform
