#include "file_queries.hpp"

#include <cstdio>

#include "marker_folder.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "text_utf8.hpp"

namespace vorn {
namespace {

// C paths end at the first NUL: a path holding one names some other file, so it names none.
bool usable_path(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

bool debug_listing_on() {
  auto value = platform::environment_value("VORN_DEBUG");
  return value && is_valid_utf8(*value);
}

std::size_t count_entries(const std::string& dir) {
  std::size_t count = 0;
  auto listing = platform::DirectoryListing::open(dir);
  if (!listing) return count;
  platform::DirectoryEntry entry;
  while (listing->next(entry) == platform::DirectoryListing::Step::Entry) ++count;
  return count;
}

}  // namespace

double file_mtime_ms(std::string path) {
  if (!usable_path(path)) return -1;
  auto time = platform::modification_time(path);
  if (!time || time->seconds < 0) return -1;
  // Whole seconds and whole milliseconds of the rest; never rounded up.
  return static_cast<double>(time->seconds) * 1000.0 +
         static_cast<double>(time->nanoseconds / 1000000);
}

std::string read_text_or_empty(std::string path) {
  if (!usable_path(path)) return {};
  auto bytes = platform::read_regular_file(path, kTextLimit);
  if (!bytes || !is_valid_utf8(*bytes)) return {};
  return std::move(*bytes);
}

std::optional<std::string> next_file_name(platform::DirectoryListing& listing) {
  platform::DirectoryEntry entry;
  for (;;) {
    switch (listing.next(entry)) {
      case platform::DirectoryListing::Step::End:
      case platform::DirectoryListing::Step::Failed:
        return std::nullopt;
      case platform::DirectoryListing::Step::Entry:
        if (entry.kind != platform::DirectoryEntry::Kind::Regular) continue;
        return is_valid_utf8(entry.name) ? std::move(entry.name) : to_utf8_lossy(entry.name);
    }
  }
}

std::vector<std::string> list_dir_files(std::string dir) {
  // A refused marker folder lists as one that cannot be opened: its agents are not shown.
  const bool readable = usable_path(dir) && may_list(dir);
  if (debug_listing_on()) {
    std::string line = "vorn: read_dir(" + dir + ") -> " + std::to_string(readable ? count_entries(dir) : 0) +
                       " entries\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  std::vector<std::string> names;
  if (!readable) return names;
  auto listing = platform::DirectoryListing::open(dir);
  if (!listing) return names;
  while (auto name = next_file_name(*listing)) names.push_back(std::move(*name));
  return names;
}

}  // namespace vorn
