#pragma once
// Events from the host to every page that listens.
#include <string_view>

#include <nlohmann/json.hpp>

#include "framework/app.hpp"
#include "framework/result.hpp"

namespace framework {

// Event names hold only alphabetic characters, numbers, "-", "/", ":" and "_".
bool is_valid_event_name(std::string_view name);

// Delivers the event once to every web view whose page listens for `name` (each of its listeners
// is called once), then to the host-side listeners. The name is checked first.
Status emit_to_all(const HostHandle& host, std::string_view name, const nlohmann::json& payload);

}  // namespace framework
