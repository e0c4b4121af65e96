/*
 * Test fixtures: TempDir creates a unique folder under the system temp directory and removes it on
 * destruction, write and read copy raw bytes to and from files, and HeadlessApp builds and starts
 * an application on the headless backend, then add_window opens 800x600 web windows whose scale
 * factor is set through the headless world.
 */
#pragma once
// Shared fixtures: a temporary folder and an application on the headless backend.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "commands.hpp"
#include "framework/context.hpp"
#include "framework/headless.hpp"
#include "hit_boxes.hpp"
#include "startup.hpp"

namespace test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-test-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX inside the buffer itself and creates the folder, so
    // pattern must stay a writable string.
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ignored;
    // Owner permissions are restored first so remove_all can enter folders a test made read-only;
    // the error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An application with Hits, the dispatcher and the page-load hook, started on this thread (no
// setup hook).
struct HeadlessApp {
  std::shared_ptr<vorn::Hits> hits = std::make_shared<vorn::Hits>();
  std::optional<framework::App> app;

  explicit HeadlessApp(bool with_hits = true) {
    auto builder = framework::new_app_builder();
    // With with_hits false, the hits pointer still exists but is never registered as managed
    // state.
    if (with_hits) framework::manage_state(builder, hits);
    framework::register_command_handler(builder, vorn::command_dispatcher);
    framework::register_page_load_hook(builder, vorn::forget_page_hit_boxes);
    auto built = framework::build_app(std::move(builder), framework::AppContext{});
    app.emplace(std::move(built).value());
    (void)framework::headless::start(*app, vorn::on_run_event);
  }
  const framework::HostHandle& host() const { return app->handle(); }
  framework::headless::World& world() const { return framework::headless::world(host()); }
  void add_window(const std::string& label, framework::PhysicalPosition at = {},
                  double scale = 1.0) {
    framework::WindowSettings settings;
    settings.label = label;
    settings.position = at;
    settings.inner_size = {800, 600};
    auto built = framework::build_web_window(host(), settings);
    // The scale is applied after building through the world's window map; at throws if no window
    // was recorded under this label.
    world().windows.at(label).scale_factor = scale;
  }
};

}  // namespace test
