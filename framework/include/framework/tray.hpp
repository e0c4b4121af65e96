#pragma once
// Tray icon and its menu.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/app.hpp"
#include "framework/image.hpp"
#include "framework/result.hpp"

namespace framework {

struct MenuItemState;  // backend-defined
struct MenuState;
struct TrayIconState;

struct MenuItem {
  std::shared_ptr<MenuItemState> state;
};
struct Menu {
  std::shared_ptr<MenuState> state;
};
struct TrayIcon {
  std::shared_ptr<TrayIconState> state;
};

struct MenuEvent {
  std::string id;  // the chosen item's id
};
using MenuEventHandler = std::function<void(const HostHandle& host, const MenuEvent& event)>;

Result<MenuItem> create_menu_item(App& app, std::string id, std::string text, bool enabled,
                                  std::optional<std::string> accelerator);
Result<Menu> create_menu(App& app);
Status append_menu_item(Menu& menu, const MenuItem& item);
// On success the icon is shown, the handler listens to every menu event of the application, and
// the framework keeps the icon for the life of the application.
Result<TrayIcon> create_tray_icon(App& app, const Image& image, std::string tooltip,
                                  const Menu& menu, MenuEventHandler on_menu_event);

}  // namespace framework
