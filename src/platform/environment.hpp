#pragma once
// Environment, temporary-directory and user queries.
#include <sys/types.h>

#include <optional>
#include <string>

namespace vorn::platform {

// The variable's raw value, or nothing when it is not set.
std::optional<std::string> environment_value(const char* name);

// The system's temporary directory: TMPDIR when set and not empty, else "/tmp".
std::string temporary_directory();

// The user this process acts as when it touches files (its effective user id).
uid_t effective_user();

}  // namespace vorn::platform
