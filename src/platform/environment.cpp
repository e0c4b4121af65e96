#include "platform/environment.hpp"

#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace vorn::platform {

namespace {
std::vector<std::string> kept_entries;
std::vector<char*> kept_environment;
}  // namespace

void keep_start_environment() {
  kept_entries.clear();
  for (char** entry = environ; *entry != nullptr; ++entry) kept_entries.emplace_back(*entry);
  kept_environment.clear();
  for (std::string& entry : kept_entries) kept_environment.push_back(entry.data());
  kept_environment.push_back(nullptr);
}

char* const* start_environment() {
  return kept_environment.empty() ? environ : kept_environment.data();
}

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
