#pragma once
// The two scripts the host hands to a page: the window facts placed at document start and the
// call that delivers one event. Both embed outside text, so both go through JSON escaping.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace framework {

// JSON text of a value; text that is not valid UTF-8 is replaced rather than thrown on.
std::string to_json_text(const nlohmann::json& value);

// Defines window.__VORN_WINDOW__ = {label} (frozen), the label carried as a string literal.
std::string window_facts_script(std::string_view label);

// Calls window.__VORN__.__deliver with the JSON text of {event, payload} as one string literal.
std::string event_delivery_script(std::string_view name, const nlohmann::json& payload);

}  // namespace framework
