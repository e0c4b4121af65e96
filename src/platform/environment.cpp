#include "platform/environment.hpp"

#include <unistd.h>

#include <cstdlib>

namespace vorn::platform {

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string temporary_directory() {
  auto value = environment_value("TMPDIR");
  if (value && !value->empty()) return *value;
  return "/tmp";
}

uid_t effective_user() { return ::geteuid(); }

}  // namespace vorn::platform
