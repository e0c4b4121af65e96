#include "marker_dir.hpp"

#include <chrono>
#include <thread>

#include "marker_folder.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "text_utf8.hpp"

namespace vorn {

std::string join_marker_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && path.back() != '/') path += '/';
  path.append(name);
  return path;
}

std::string resolve_marker_dir() {
  auto value = platform::environment_value("VORN_MARKER_DIR");
  if (value && !value->empty() && is_valid_utf8(*value)) return *value;
  return to_utf8_lossy(join_marker_path(platform::temporary_directory(), "vorn.agents"));
}

void touch_alive() {
  const std::string folder = resolve_marker_dir();
  // A failure to create the folder is dropped; opening it then fails on its own.
  platform::create_directories(folder);
  if (auto handle = open_marker_folder(folder)) handle->touch_file(".alive");
}

void heartbeat_loop() {
  for (;;) {
    try {
      touch_alive();
    } catch (...) {
      // A background pass never ends its thread.
    }
    std::this_thread::sleep_for(std::chrono::seconds(4));
  }
}

}  // namespace vorn
