#pragma once
// Environment and temporary-directory queries.
#include <optional>
#include <string>

namespace vorn::platform {

// The variable's raw value, or nothing when it is not set.
std::optional<std::string> environment_value(const char* name);

// The system's temporary directory: TMPDIR when set and not empty, else "/tmp".
std::string temporary_directory();

}  // namespace vorn::platform
