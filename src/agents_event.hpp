#pragma once
// Relays the leader page's agent list to every listening page.
#include <string>

#include "framework/app.hpp"

namespace vorn {

inline constexpr const char* kAgentsEvent = "vorn:agents";

// Broadcasts the text unchanged as one JSON string under "vorn:agents"; every failure is absorbed.
void broadcast_agents(framework::HostHandle host, std::string payload);

}  // namespace vorn
