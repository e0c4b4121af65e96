#include "setup.hpp"

#include <string>
#include <system_error>
#include <thread>

#include "click_through.hpp"
#include "marker_dir.hpp"
#include "strips.hpp"

namespace vorn {
namespace {

// Starts a plain background thread that is never joined; a thread that cannot be started stops
// the program at once.
template <class Body>
void spawn_detached(Body&& body) {
  try {
    std::thread(std::forward<Body>(body)).detach();
  } catch (const std::system_error& error) {
    framework::fail_fatally(std::string("failed to spawn thread: ") + error.code().message() +
                            " (os error " + std::to_string(error.code().value()) + ")");
  }
}

}  // namespace

framework::Status setup_desk(framework::App& app) {
  sync_strips(app.handle().clone());

  spawn_detached([host = app.handle().clone()] { strip_sync_loop(host); });

  auto item = framework::create_menu_item(app, "quit", "Quit Vorn", true, std::nullopt);
  if (!item) return item.error();
  auto menu = framework::create_menu(app);
  if (!menu) return menu.error();
  if (auto appended = framework::append_menu_item(menu.value(), item.value()); !appended)
    return appended.error();
  auto tray = framework::create_tray_icon(app, framework::default_window_icon(app.handle()), "Vorn",
                                          menu.value(), tray_menu_handler);
  if (!tray) return tray.error();
  // The framework keeps the icon for the life of the application; the handle goes at once.
  { auto released = std::move(tray).value(); }

  spawn_detached([] { heartbeat_loop(); });
  spawn_detached([host = app.handle().clone()] { click_through_loop(host); });
  return {};
}

void tray_menu_handler(const framework::HostHandle& host, const framework::MenuEvent& event) {
  if (event.id == "quit") framework::ask_exit(host, 0);
}

}  // namespace vorn
