// Events from the host to the pages: each delivered as a script that calls the page bridge.
#include "core.hpp"
#include "framework/event.hpp"
#include "page_calls.hpp"
#include "page_scripts.hpp"

namespace framework {

Status emit_to_all(const HostHandle& host, std::string_view name, const nlohmann::json& payload) {
  if (!is_valid_event_name(name)) return Error{invalid_event_name_text(name)};
  AppCore& core = host.core();
  std::string script = event_delivery_script(name, payload);
  auto deliver = [&core, name = std::string(name), script = std::move(script)]() -> Result<bool> {
    for (auto& [id, window] : core.windows) {
      if (!window->listeners.contains(name) || !is_own_page(window->view)) continue;
      webkit_web_view_evaluate_javascript(window->view, script.c_str(), static_cast<gssize>(script.size()),
                                          nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
  };
  auto done = ask_loop<bool>(core, deliver);
  if (!done) return done.error();
  return {};
}

}  // namespace framework
