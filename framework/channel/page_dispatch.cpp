/*
 * Dispatches one page call and resets a page's state when a new document starts. run_page_call
 * refuses pages that are not the application's own. It sends names starting with "plugin:" through
 * the permission gate to the built-in listen and unlisten, and hands every other name to the
 * application's command handler, answering "not found" when the handler declines. Listener ids
 * live in the CallingPage's PageListeners, which begin_document clears before it runs the
 * page-load hook.
 */
#include "page_dispatch.hpp"

#include <optional>

#include "framework/event.hpp"

namespace framework {
namespace {

// Returns null when the body holds anything other than JSON; the member readers below treat that
// the same as a missing key.
const Json* json_args(const InvokeBody& body) { return std::get_if<Json>(&body); }

std::optional<std::string> string_member(const Json* args, const char* key) {
  if (args == nullptr || !args->is_object()) return std::nullopt;
  auto it = args->find(key);
  if (it == args->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Accepts only a non-negative integer: 7 passes, while -1 and 7.5 are refused.
std::optional<std::uint64_t> id_member(const Json* args, const char* key) {
  if (args == nullptr || !args->is_object()) return std::nullopt;
  auto it = args->find(key);
  // Parsed text holds a positive integer as unsigned; a value built in code may hold it signed.
  if (it == args->end() || !it->is_number_integer() || (!it->is_number_unsigned() && it->get<std::int64_t>() < 0))
    return std::nullopt;
  return it->get<std::uint64_t>();
}

Result<Json> listen(CallingPage& page, const Json* args) {
  auto event = string_member(args, "event");
  auto handler = id_member(args, "handler");
  if (!event) return Error{"invalid args `event` for command `listen`: expected a string"};
  if (!handler) return Error{"invalid args `handler` for command `listen`: expected a listener id"};
  if (!is_valid_event_name(*event)) return Error{invalid_event_name_text(*event)};
  // Each event holds a set, so listening twice with one id keeps a single entry; the id itself is
  // the answer.
  page.listeners[*event].insert(*handler);
  return Json(*handler);
}

Result<Json> unlisten(CallingPage& page, const Json* args) {
  auto event = string_member(args, "event");
  auto handler = id_member(args, "eventId");
  if (!event) return Error{"invalid args `event` for command `unlisten`: expected a string"};
  if (!handler) return Error{"invalid args `eventId` for command `unlisten`: expected a listener id"};
  auto it = page.listeners.find(*event);
  if (it != page.listeners.end()) {
    it->second.erase(*handler);
    // Dropping an emptied entry keeps the map holding only events with at least one listener. An
    // unknown event or id is not an error.
    if (it->second.empty()) page.listeners.erase(it);
  }
  return Json(nullptr);
}

Result<Json> run_builtin(const ChannelHost& host, CallingPage& page, const std::string& name,
                         const InvokeBody& body) {
  const std::string& label = page.window.label;
  // The page's label serves as both the window and the web-view label, and its content always
  // counts as local.
  Status allowed = permission_gate(host.permissions, name, label, label, true);
  if (!allowed) return allowed.error();
  if (name == "plugin:event|listen") return listen(page, json_args(body));
  if (name == "plugin:event|unlisten") return unlisten(page, json_args(body));
  return Error{"Command " + name + " is not supported by this host"};
}

}  // namespace

std::string invalid_event_name_text(std::string_view name) {
  std::string text = "invalid event name `";
  text.append(name).append("`: only alphanumeric characters, `-`, `/`, `:` and `_` are allowed");
  return text;
}

void run_page_call(const ChannelHost& host, CallingPage& page, PageCall call, InvokeResponder respond) {
  if (!page.own_page) {
    respond(Error{"commands are answered only for the application's own pages"});
    return;
  }
  if (call.name.starts_with("plugin:")) {
    respond(run_builtin(host, page, call.name, call.args));
    return;
  }
  // The handler answers a call it takes; one it declines is answered here.
  const bool handled =
      host.command_handler &&
      host.command_handler(InvokeCall(call.name, std::move(call.args), host.host, page.window, respond));
  // The handler received its own copy of respond, and a call it declines is answered through this
  // one.
  if (!handled) respond(Error{command_not_found_text(call.name)});
}

void begin_document(const ChannelHost& host, CallingPage& page) {
  page.listeners.clear();
  if (host.page_load_hook) host.page_load_hook(host.host, page.window);
}

}  // namespace framework
