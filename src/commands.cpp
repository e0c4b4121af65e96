#include "commands.hpp"

#include <string>
#include <string_view>
#include <vector>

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

// Takes the command's one text argument and answers with what the body makes of it; a missing or
// mistyped argument rejects the call and runs no body.
template <class Body>
void with_text(InvokeCall& call, const char* command, const char* key, Body&& body) {
  std::string text;
  if (take_text(call, command, key, text))
    framework::resolve_invoke(std::move(call), body(std::move(text)));
}

// A body that reports nothing, answered with null.
auto answering_null(void (*body)(std::string)) {
  return [body](std::string text) {
    body(std::move(text));
    return Json();
  };
}

// The names moved into the answer one by one: converting the vector itself would copy each.
Json string_list(std::vector<std::string>&& names) {
  Json list = Json::array();
  auto& items = list.get_ref<Json::array_t&>();
  items.reserve(names.size());
  for (auto& name : names) items.emplace_back(std::move(name));
  return list;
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
  switch (match_command(call.name())) {
    case Command::None:
      return false;
    case Command::Beat:
      touch_alive();
      framework::resolve_invoke(std::move(call), nullptr);
      return true;
    case Command::Mtime:
      with_text(call, "mtime", "file",
                [](std::string file) { return Json(file_mtime_ms(std::move(file))); });
      return true;
    case Command::Answer: {
      std::string id, verdict;
      if (take_text(call, "answer", "id", id) && take_text(call, "answer", "verdict", verdict)) {
        answer(std::move(id), std::move(verdict));
        framework::resolve_invoke(std::move(call), nullptr);
      }
      return true;
    }
    case Command::Dismiss:
      with_text(call, "dismiss", "id", answering_null(dismiss));
      return true;
    case Command::ReadDir:
      with_text(call, "read_dir", "dir",
                [](std::string dir) { return string_list(list_dir_files(std::move(dir))); });
      return true;
    case Command::ReadText:
      with_text(call, "read_text", "file",
                [](std::string file) { return Json(read_text_or_empty(std::move(file))); });
      return true;
    case Command::OpenLink:
      with_text(call, "open_link", "url", answering_null(open_link));
      return true;
    case Command::MarkerDir:
      framework::resolve_invoke(std::move(call), resolve_marker_dir());
      return true;
    case Command::EmitAgents: {
      // The calling page's host handle is taken first; it cannot fail.
      framework::HostHandle host = call.host().clone();
      with_text(call, "emit_agents", "payload", [&host](std::string payload) {
        broadcast_agents(std::move(host), std::move(payload));
        return Json();
      });
      return true;
    }
    case Command::StartFresh:
      with_text(call, "start_fresh", "cwd", answering_null(start_fresh));
      return true;
    case Command::SetHitboxes:
      set_hitboxes(std::move(call));
      return true;
  }
  return false;
}

}  // namespace vorn
