/*
 * Environment, host and user queries. keep_start_environment copies each environ entry into
 * kept_entries and builds kept_environment, a null-terminated array pointing into those strings,
 * which start_environment hands to exec. The array stays valid only while kept_entries is left
 * unchanged.
 */
#include "platform/environment.hpp"

#include <limits.h>
#include <pwd.h>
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
  // Pointers are taken only after every string is in place; growing kept_entries earlier could
  // move the strings and leave the pointers dangling.
  for (std::string& entry : kept_entries) kept_environment.push_back(entry.data());
  kept_environment.push_back(nullptr);
}

char* const* start_environment() {
  // The kept array always ends with a null entry, so it is empty only before
  // keep_start_environment runs.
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

std::optional<std::string> user_cache_directory() {
  auto cache = environment_value("XDG_CACHE_HOME");
  // A relative XDG_CACHE_HOME is ignored and the home folder is used instead.
  if (cache && cache->starts_with('/')) return *cache;
  auto home = environment_value("HOME");
  if (!home || home->empty()) {
    // When the entry does not fit, getpwuid_r fails with ERANGE and the answer is nothing.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] == '\0')
      return std::nullopt;
    home = found->pw_dir;
  }
  return *home + "/.cache";
}

std::string machine_name() {
  char name[HOST_NAME_MAX + 1] = {};
  // The buffer starts zeroed and one byte is withheld, so a truncated name still ends with a zero.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace vorn::platform
