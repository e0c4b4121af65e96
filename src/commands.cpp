#include "commands.hpp"

#include <array>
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

// Takes one text argument of the call's command (its rejection names them), or rejects the call
// and reports false.
bool take_text(InvokeCall& call, const char* key, std::string& out) {
  auto value = framework::invoke_argument<std::string>(call, call.name(), key);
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
void with_text(InvokeCall& call, const char* key, Body&& body) {
  std::string text;
  if (take_text(call, key, text))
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
  auto boxes = framework::invoke_argument<std::vector<HitBox>>(call, call.name(), "boxes");
  if (!boxes) {
    framework::reject_invoke(std::move(call), boxes.error().message);
    return;
  }
  // A broken lock discards the list; the page is answered the same way.
  (void)hits->replace(call.window().label, std::move(boxes).value());
  framework::resolve_invoke(std::move(call), nullptr);
}

// Each command with its body: takes the arguments in order, answers or rejects the call.
using CommandBody = void (*)(InvokeCall&& call);
struct Command {
  std::string_view name;
  CommandBody run;
};

void beat(InvokeCall&& call) {
  touch_alive();
  framework::resolve_invoke(std::move(call), nullptr);
}

void mtime(InvokeCall&& call) {
  with_text(call, "file", [](std::string file) { return Json(file_mtime_ms(std::move(file))); });
}

void answer_ask(InvokeCall&& call) {
  std::string id, verdict;
  if (take_text(call, "id", id) && take_text(call, "verdict", verdict)) {
    answer(std::move(id), std::move(verdict));
    framework::resolve_invoke(std::move(call), nullptr);
  }
}

void dismiss_flag(InvokeCall&& call) { with_text(call, "id", answering_null(dismiss)); }

void read_dir(InvokeCall&& call) {
  with_text(call, "dir", [](std::string dir) { return string_list(list_dir_files(std::move(dir))); });
}

void read_text(InvokeCall&& call) {
  with_text(call, "file", [](std::string file) { return Json(read_text_or_empty(std::move(file))); });
}

void open_url(InvokeCall&& call) { with_text(call, "url", answering_null(open_link)); }

void marker_dir(InvokeCall&& call) { framework::resolve_invoke(std::move(call), resolve_marker_dir()); }

void emit_agents(InvokeCall&& call) {
  // The calling page's host handle is taken first; it cannot fail.
  framework::HostHandle host = call.host().clone();
  with_text(call, "payload", [&host](std::string payload) {
    broadcast_agents(std::move(host), std::move(payload));
    return Json();
  });
}

void fresh_agent(InvokeCall&& call) { with_text(call, "cwd", answering_null(start_fresh)); }

constexpr Command kCommands[] = {
    {"beat", beat},
    {"mtime", mtime},
    {"answer", answer_ask},
    {"dismiss", dismiss_flag},
    {"read_dir", read_dir},
    {"read_text", read_text},
    {"open_link", open_url},
    {"marker_dir", marker_dir},
    {"emit_agents", emit_agents},
    {"start_fresh", fresh_agent},
    {"set_hitboxes", set_hitboxes},
};

// The commands by the length of their names, at most two of each length, in table order: a name is
// matched by a choice on its length and at most two comparisons, with no allocation and no search.
constexpr std::size_t kLongestName = 12;
struct SameLength {
  const Command* first = nullptr;
  const Command* second = nullptr;
};
using CommandsByLength = std::array<SameLength, kLongestName + 1>;

consteval CommandsByLength commands_by_length() {
  CommandsByLength table{};
  for (const Command& command : kCommands) {
    if (command.name.size() > kLongestName) throw "a command name longer than kLongestName";
    SameLength& slot = table[command.name.size()];
    if (slot.first == nullptr) slot.first = &command;
    else if (slot.second == nullptr) slot.second = &command;
    else throw "more than two command names of one length";
  }
  return table;
}
constexpr CommandsByLength kByLength = commands_by_length();

const Command* match_command(std::string_view name) {
  if (name.size() > kLongestName) return nullptr;
  const SameLength& slot = kByLength[name.size()];
  if (slot.first != nullptr && slot.first->name == name) return slot.first;
  if (slot.second != nullptr && slot.second->name == name) return slot.second;
  return nullptr;
}

}  // namespace

bool command_dispatcher(InvokeCall&& call) {
  const Command* command = match_command(call.name());
  if (command == nullptr) return false;
  command->run(std::move(call));
  return true;
}

}  // namespace vorn
