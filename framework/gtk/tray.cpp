// Tray icon and menu: a StatusNotifier item (libayatana-appindicator) registered with the
// session's watcher whenever there is one, and an XEmbed icon (GtkStatusIcon) for a classic system
// tray while there is none. The indicator follows the watcher's name on the session bus itself:
// it registers when a watcher appears, also one started after Vorn, and falls back when it goes.
// Its fallback is ours, so the XEmbed icon carries the tooltip and only one of the two is shown.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>

#include "core.hpp"

namespace framework {

struct MenuItemState {
  AppCore* core = nullptr;
  std::string id;
  GtkWidget* widget = nullptr;  // owns a reference (sunk) until the state goes
  bool appended = false;
  ~MenuItemState() {
    if (widget != nullptr) g_object_unref(widget);
  }
};

struct MenuState {
  GtkWidget* widget = nullptr;  // owns a reference (sunk)
  std::vector<std::shared_ptr<MenuItemState>> items;
  ~MenuState() {
    if (widget != nullptr) g_object_unref(widget);
  }
};

struct TrayIconState {
  std::shared_ptr<MenuState> menu;
  std::string tooltip;
  GdkPixbuf* pixbuf = nullptr;  // the image; null when it could not be converted
  AppIndicator* indicator = nullptr;
  GtkStatusIcon* status_icon = nullptr;  // made on the first fallback, hidden while registered
  std::string icon_file;
};

namespace {

void on_item_activated(GtkMenuItem*, gpointer data) {
  auto* item = static_cast<MenuItemState*>(data);
  AppCore& core = *item->core;
  MenuEvent event{item->id};
  HostHandle host = core.handle();
  // A copy: a handler may create another tray icon, which registers a handler.
  const std::vector<MenuEventHandler> handlers = core.menu_handlers;
  for (const MenuEventHandler& handler : handlers) handler(host, event);
}

// RGBA pixels -> pixbuf (a copy: the image is only borrowed). Null when there is no image.
GdkPixbuf* pixbuf_from(const Image& image) {
  if (image.rgba == nullptr || image.width == 0 || image.height == 0) return nullptr;
  const gsize size = static_cast<gsize>(image.width) * image.height * 4;
  GBytes* bytes = g_bytes_new(image.rgba, size);
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                                static_cast<int>(image.height), static_cast<int>(image.width) * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

// StatusNotifier hosts load the icon by file name: write it once into the runtime folder.
std::string write_icon_file(GdkPixbuf* pixbuf) {
  if (pixbuf == nullptr) return {};
  std::filesystem::path folder = g_get_user_runtime_dir();
  folder /= "vorn-tray-" + std::to_string(getpid());
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  std::string file = (folder / "vorn.png").string();
  if (!gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, nullptr)) return {};
  return file;
}

void popup_menu(GtkStatusIcon*, guint, guint, gpointer data) {
  auto* tray = static_cast<TrayIconState*>(data);
  gtk_menu_popup_at_pointer(GTK_MENU(tray->menu->widget), nullptr);
}

void activate_icon(GtkStatusIcon* icon, gpointer data) { popup_menu(icon, 0, 0, data); }

// The indicator, with the XEmbed icon as its fallback: the library shows the fallback when no
// watcher takes the item (none at start, or the watcher went away) and takes it back once one has.
struct TrayIndicator {
  AppIndicator parent;
  TrayIconState* tray;
};
struct TrayIndicatorClass {
  AppIndicatorClass parent_class;
};

G_DEFINE_TYPE(TrayIndicator, tray_indicator, APP_INDICATOR_TYPE)

GtkStatusIcon* show_xembed_icon(AppIndicator* indicator) {
  TrayIconState& tray = *reinterpret_cast<TrayIndicator*>(indicator)->tray;
  if (tray.status_icon == nullptr) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    tray.status_icon = tray.pixbuf != nullptr ? gtk_status_icon_new_from_pixbuf(tray.pixbuf) : gtk_status_icon_new();
    gtk_status_icon_set_tooltip_text(tray.status_icon, tray.tooltip.c_str());
    gtk_status_icon_set_title(tray.status_icon, tray.tooltip.c_str());
    g_signal_connect(tray.status_icon, "popup-menu", G_CALLBACK(popup_menu), &tray);
    g_signal_connect(tray.status_icon, "activate", G_CALLBACK(activate_icon), &tray);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_status_icon_set_visible(tray.status_icon, TRUE);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return tray.status_icon;  // still ours: hiding it keeps it for the next fallback
}

void hide_xembed_icon(AppIndicator*, GtkStatusIcon* icon) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_status_icon_set_visible(icon, FALSE);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

void tray_indicator_class_init(TrayIndicatorClass* klass) {
  klass->parent_class.fallback = show_xembed_icon;
  klass->parent_class.unfallback = hide_xembed_icon;
}

void tray_indicator_init(TrayIndicator* indicator) { indicator->tray = nullptr; }

Result<TrayIcon> create_on_loop(AppCore& core, const Image& image, const std::string& tooltip,
                                const Menu& menu, MenuEventHandler handler) {
  if (!menu.state || menu.state->widget == nullptr) return Error{"tray icon error: the menu is missing"};
  auto tray = std::make_shared<TrayIconState>();
  tray->menu = menu.state;
  tray->tooltip = tooltip;
  tray->pixbuf = pixbuf_from(image);
  tray->icon_file = write_icon_file(tray->pixbuf);

  const std::string id = core.context.config.identifier.empty() ? "vorn" : core.context.config.identifier;
  // The indicator's bus work (its name watch, its registration, its fallback) runs on later turns
  // of the loop, once the state it reaches through `tray` is complete.
  auto* indicator = static_cast<TrayIndicator*>(g_object_new(tray_indicator_get_type(), "id", id.c_str(), "category",
                                                             "ApplicationStatus", "icon-name", "", nullptr));
  indicator->tray = tray.get();
  tray->indicator = &indicator->parent;
  if (!tray->icon_file.empty()) app_indicator_set_icon_full(tray->indicator, tray->icon_file.c_str(), tooltip.c_str());
  // The protocol carries no tooltip: the title is what hosts show on hover.
  app_indicator_set_title(tray->indicator, tooltip.c_str());
  app_indicator_set_menu(tray->indicator, GTK_MENU(menu.state->widget));
  app_indicator_set_status(tray->indicator, APP_INDICATOR_STATUS_ACTIVE);
  core.menu_handlers.push_back(std::move(handler));
  core.tray_icons.push_back(tray);
  return TrayIcon{tray};
}

}  // namespace

void remove_tray_files(AppCore& core) {
  for (const auto& tray : core.tray_icons) {
    if (tray->icon_file.empty()) continue;
    std::error_code ignored;
    const std::filesystem::path file = tray->icon_file;
    std::filesystem::remove(file, ignored);
    std::filesystem::remove(file.parent_path(), ignored);
  }
}

// "Quit" chosen in a StatusNotifier host's menu ends the program right after the menu has queued its
// answer to the host's call; the process ends without running the bus's writer again, so the
// answer is written out first (given up after half a second: a stuck bus must not hold the exit).
void flush_tray_bus(AppCore& core) {
  const bool notifier = std::any_of(core.tray_icons.begin(), core.tray_icons.end(), [](const auto& tray) {
    gboolean connected = FALSE;
    if (tray->indicator != nullptr) g_object_get(tray->indicator, "connected", &connected, nullptr);
    return connected == TRUE;
  });
  if (!notifier) return;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return;
  struct Wait {
    bool flushed = false, late = false;
  } wait;
  g_dbus_connection_flush(
      bus, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        g_dbus_connection_flush_finish(G_DBUS_CONNECTION(source), result, nullptr);
        static_cast<Wait*>(data)->flushed = true;
      },
      &wait);
  const guint timer = g_timeout_add(
      500, [](gpointer data) { static_cast<Wait*>(data)->late = true; return G_SOURCE_REMOVE; }, &wait);
  while (!wait.flushed && !wait.late) g_main_context_iteration(nullptr, TRUE);
  // The process ends right after this returns, with no further loop turn: a late flush never
  // reaches the waiter.
  if (!wait.late) g_source_remove(timer);
  g_object_unref(bus);
}

Result<MenuItem> create_menu_item(App& app, std::string id, std::string text, bool enabled,
                                  std::optional<std::string> accelerator) {
  AppCore& core = app.handle().core();
  return ask_loop<MenuItem>(core, [&core, &id, &text, enabled, &accelerator]() -> Result<MenuItem> {
    auto item = std::make_shared<MenuItemState>();
    item->core = &core;
    item->id = id;
    item->widget = GTK_WIDGET(g_object_ref_sink(gtk_menu_item_new_with_label(text.c_str())));
    gtk_widget_set_sensitive(item->widget, enabled);
    if (accelerator) {
      guint key = 0;
      GdkModifierType modifiers{};
      gtk_accelerator_parse(accelerator->c_str(), &key, &modifiers);
      GtkWidget* label = gtk_bin_get_child(GTK_BIN(item->widget));
      if (key != 0 && GTK_IS_ACCEL_LABEL(label)) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, modifiers);
    }
    g_signal_connect(item->widget, "activate", G_CALLBACK(on_item_activated), item.get());
    gtk_widget_show(item->widget);
    return MenuItem{item};
  });
}

Result<Menu> create_menu(App& app) {
  return ask_loop<Menu>(app.handle().core(), []() -> Result<Menu> {
    auto menu = std::make_shared<MenuState>();
    menu->widget = GTK_WIDGET(g_object_ref_sink(gtk_menu_new()));
    return Menu{menu};
  });
}

Status append_menu_item(Menu& menu, const MenuItem& item) {
  if (!menu.state || !item.state) return Error{"menu error: the menu or the item is missing"};
  AppCore& core = *item.state->core;
  auto done = ask_loop<bool>(core, [&menu, &item]() -> Result<bool> {
    if (item.state->appended) return Error{"menu error: the item is already in a menu"};
    gtk_menu_shell_append(GTK_MENU_SHELL(menu.state->widget), item.state->widget);
    item.state->appended = true;
    menu.state->items.push_back(item.state);  // the handler's data lives as long as the menu
    return true;
  });
  if (!done) return done.error();
  return {};
}

Result<TrayIcon> create_tray_icon(App& app, const Image& image, std::string tooltip, const Menu& menu,
                                  MenuEventHandler on_menu_event) {
  AppCore& core = app.handle().core();
  return ask_loop<TrayIcon>(core, [&] { return create_on_loop(core, image, tooltip, menu, std::move(on_menu_event)); });
}

}  // namespace framework
