// The framework's built-in page operations by family, and which of them each family's default set
// grants. The capability and the manifests are both derived from this one table.
#include <algorithm>
#include <array>

#include "context/capability.hpp"

namespace context {
namespace {
using Names = std::string_view;

// Each default list is granted by its family's default set and by the strip capability; an other
// list only gets allow and deny permissions in the manifest. Every list must be in ascending byte
// order with no repeats, or the static_assert below fails the build.
constexpr Names kAppDefault[] = {
    "bundle_type", "framework_version", "identifier", "name", "register_listener",
    "remove_listener", "supports_multiple_windows", "version"};
constexpr Names kAppOther[] = {
    "app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers",
    "remove_data_store", "set_app_theme", "set_dock_visibility"};

// Families without extra operations pass an empty span as other_operations in kFamilies.
constexpr Names kEventDefault[] = {"emit", "emit_to", "listen", "unlisten"};

constexpr Names kImageDefault[] = {"from_bytes", "from_path", "new", "rgba", "size"};

constexpr Names kMenuDefault[] = {
    "append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
    "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
    "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
    "set_checked", "set_enabled", "set_icon", "set_text", "text"};

constexpr Names kPathDefault[] = {"basename", "dirname", "extname", "is_absolute",
                                  "join", "normalize", "resolve", "resolve_directory"};

constexpr Names kResourcesDefault[] = {"close"};

constexpr Names kTrayDefault[] = {
    "get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
    "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
    "set_title", "set_tooltip", "set_visible"};

// Only these four names reach the strip capability; the fourteen in kWebviewOther get manifest
// permissions but no grant.
constexpr Names kWebviewDefault[] = {"get_all_webviews", "internal_toggle_devtools",
                                     "webview_position", "webview_size"};
constexpr Names kWebviewOther[] = {
    "clear_all_browsing_data", "create_webview", "create_webview_window", "print", "reparent",
    "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
    "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
    "webview_hide", "webview_show"};

// All of these names reach the strip capability as grants; kWindowOther below gets manifest
// permissions only.
constexpr Names kWindowDefault[] = {
    "activity_name", "available_monitors", "current_monitor", "cursor_position",
    "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
    "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
    "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
    "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size",
    "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"};
// Everything that creates, closes, shows, hides, moves, resizes, focuses, drags or otherwise
// changes a window: the host does all of that itself.
constexpr Names kWindowOther[] = {
    "center", "close", "create", "destroy", "hide", "maximize", "minimize",
    "request_user_attention", "set_always_on_bottom", "set_always_on_top",
    "set_background_color", "set_badge_count", "set_badge_label", "set_closable",
    "set_content_protected", "set_cursor_grab", "set_cursor_icon", "set_cursor_position",
    "set_cursor_visible", "set_decorations", "set_effects", "set_enabled", "set_focus",
    "set_focusable", "set_fullscreen", "set_icon", "set_ignore_cursor_events",
    "set_max_size", "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon",
    "set_position", "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen",
    "set_size", "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title",
    "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging",
    "start_resize_dragging", "toggle_maximize", "unmaximize", "unminimize"};

// Names must ascend byte by byte, so a new family goes in its sorted place; the core default set
// uses its own order from kCoreDefaultOrder in manifests.cpp, not this one.
constexpr OperationFamily kFamilies[] = {
    {"app", kAppDefault, kAppOther},
    {"event", kEventDefault, {}},
    {"image", kImageDefault, {}},
    {"menu", kMenuDefault, {}},
    {"path", kPathDefault, {}},
    {"resources", kResourcesDefault, {}},
    {"tray", kTrayDefault, {}},
    {"webview", kWebviewDefault, kWebviewOther},
    {"window", kWindowDefault, kWindowOther},
};

// Passes only when each name is strictly greater than the one before: is_sorted rules out a
// descending pair and adjacent_find rules out equal neighbours. An empty list passes, which the
// empty other spans need.
constexpr bool ascending(std::span<const std::string_view> names) {
  return std::is_sorted(names.begin(), names.end()) &&
         std::adjacent_find(names.begin(), names.end()) == names.end();
}
// Checks both lists of every family and that each family name is strictly greater than the
// previous one; putting "event" before "app" would return false and stop compilation.
constexpr bool families_in_order() {
  for (std::size_t i = 0; i < std::size(kFamilies); ++i) {
    if (!ascending(kFamilies[i].default_operations) || !ascending(kFamilies[i].other_operations)) {
      return false;
    }
    if (i > 0 && !(kFamilies[i - 1].name < kFamilies[i].name)) return false;
  }
  return true;
}
// The capability's keys are built in ascending byte order straight from these lists.
static_assert(families_in_order());

}  // namespace

// The span views the static array, so it stays valid for the whole process.
std::span<const OperationFamily> operation_families() { return kFamilies; }

// Reserves the exact length: 7 for "plugin:" and 1 for "|"; family "app" with operation "name"
// gives "plugin:app|name", 7 + 3 + 1 + 4 = 15 characters.
std::string operation_key(std::string_view family, std::string_view operation) {
  std::string key;
  key.reserve(7 + family.size() + 1 + operation.size());
  key.append("plugin:").append(family).append("|").append(operation);
  return key;
}

}  // namespace context
