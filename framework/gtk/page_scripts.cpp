/*
 * Embeds values as compact JSON with invalid UTF-8 replaced. The event object is encoded twice,
 * the second time turning its text into a string literal, so __deliver receives a string rather
 * than an object.
 */
#include "page_scripts.hpp"

namespace framework {

std::string to_json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string window_facts_script(std::string_view label) {
  return "window.__VORN_WINDOW__ = Object.freeze({label: " + to_json_text(nlohmann::json(label)) + "});";
}

std::string event_delivery_script(std::string_view name, const nlohmann::json& payload) {
  const std::string event = to_json_text(nlohmann::json{{"event", name}, {"payload", payload}});
  return "window.__VORN__.__deliver(" + to_json_text(nlohmann::json(event)) + ")";
}

}  // namespace framework
