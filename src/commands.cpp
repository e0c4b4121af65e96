#include "commands.hpp"

#include <string_view>

#include "actions.hpp"
#include "agents_event.hpp"
#include "file_queries.hpp"
#include "hit_boxes.hpp"
#include "marker_dir.hpp"

namespace vorn {
namespace {

using framework::InvokeCall;
using framework::Json;

enum class Command {
  None, Beat, Mtime, Answer, Dismiss, ReadDir, ReadText, OpenLink, MarkerDir, EmitAgents,
  StartFresh, SetHitboxes
};

// A choice on the length, then at most two comparisons: no allocation, no search.
Command match_command(std::string_view name) {
  switch (name.size()) {
    case 4: return name == "beat" ? Command::Beat : Command::None;
    case 5: return name == "mtime" ? Command::Mtime : Command::None;
    case 6: return name == "answer" ? Command::Answer : Command::None;
    case 7: return name == "dismiss" ? Command::Dismiss : Command::None;
    case 8: return name == "read_dir" ? Command::ReadDir : Command::None;
    case 9:
      if (name == "read_text") return Command::ReadText;
      return name == "open_link" ? Command::OpenLink : Command::None;
    case 10: return name == "marker_dir" ? Command::MarkerDir : Command::None;
    case 11:
      if (name == "emit_agents") return Command::EmitAgents;
      return name == "start_fresh" ? Command::StartFresh : Command::None;
    case 12: return name == "set_hitboxes" ? Command::SetHitboxes : Command::None;
    default: return Command::None;
  }
}

// Takes one text argument, or rejects the call and reports false.
bool take_text(InvokeCall& call, const char* command, const char* key, std::string& out) {
  auto value = framework::invoke_argument<std::string>(call, command, key);
  if (!value) {
    framework::reject_invoke(std::move(call), value.error().message);
    return false;
  }
  out = std::move(value).value();
  return true;
}

void set_hitboxes(InvokeCall&& call) {
  Hits* hits = framework::lookup_state<Hits>(call.host());
  if (hits == nullptr) {
    framework::reject_invoke(std::move(call), "state not managed for field `hits` on command "
                                              "`set_hitboxes`");
    return;
  }
  // The whole list is read before the lock is taken.
  auto boxes = framework::invoke_argument<std::vector<HitBox>>(call, "set_hitboxes", "boxes");
  if (!boxes) {
    framework::reject_invoke(std::move(call), boxes.error().message);
    return;
  }
  // A broken lock discards the list; the page is answered the same way.
  (void)hits->replace(call.window().label, std::move(boxes).value());
  framework::resolve_invoke(std::move(call), nullptr);
}

}  // namespace

bool command_dispatcher(InvokeCall&& call) {
  const Command command = match_command(call.name());
  std::string first, second;
  switch (command) {
    case Command::None:
      return false;
    case Command::Beat:
      touch_alive();
      framework::resolve_invoke(std::move(call), nullptr);
      return true;
    case Command::Mtime:
      if (take_text(call, "mtime", "file", first))
        framework::resolve_invoke(std::move(call), file_mtime_ms(std::move(first)));
      return true;
    case Command::Answer:
      if (take_text(call, "answer", "id", first) && take_text(call, "answer", "verdict", second)) {
        answer(std::move(first), std::move(second));
        framework::resolve_invoke(std::move(call), nullptr);
      }
      return true;
    case Command::Dismiss:
      if (take_text(call, "dismiss", "id", first)) {
        dismiss(std::move(first));
        framework::resolve_invoke(std::move(call), nullptr);
      }
      return true;
    case Command::ReadDir:
      if (take_text(call, "read_dir", "dir", first))
        framework::resolve_invoke(std::move(call), list_dir_files(std::move(first)));
      return true;
    case Command::ReadText:
      if (take_text(call, "read_text", "file", first))
        framework::resolve_invoke(std::move(call), read_text_or_empty(std::move(first)));
      return true;
    case Command::OpenLink:
      if (take_text(call, "open_link", "url", first)) {
        open_link(std::move(first));
        framework::resolve_invoke(std::move(call), nullptr);
      }
      return true;
    case Command::MarkerDir:
      framework::resolve_invoke(std::move(call), resolve_marker_dir());
      return true;
    case Command::EmitAgents:
      if (take_text(call, "emit_agents", "payload", first)) {
        broadcast_agents(call.host().clone(), std::move(first));
        framework::resolve_invoke(std::move(call), nullptr);
      }
      return true;
    case Command::StartFresh:
      if (take_text(call, "start_fresh", "cwd", first)) {
        start_fresh(std::move(first));
        framework::resolve_invoke(std::move(call), nullptr);
      }
      return true;
    case Command::SetHitboxes:
      set_hitboxes(std::move(call));
      return true;
  }
  return false;
}

}  // namespace vorn
