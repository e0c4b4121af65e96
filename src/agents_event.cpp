#include "agents_event.hpp"

#include "framework/event.hpp"

namespace vorn {

void broadcast_agents(framework::HostHandle host, std::string payload) {
  // The payload stays text: pages parse it themselves.
  (void)framework::emit_to_all(host, kAgentsEvent, nlohmann::json(std::move(payload)));
}

}  // namespace vorn
