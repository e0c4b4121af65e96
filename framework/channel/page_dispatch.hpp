#pragma once
// The one dispatch of page calls, whatever the backend and transport: the refusal of pages that
// are not the application's own, the built-in operations behind the permission gate, the
// application's command handler and the not-found answer; and what a new document resets.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "framework/acl.hpp"
#include "framework/app.hpp"
#include "framework/invoke.hpp"
#include "framework/window.hpp"
#include "page_call.hpp"

namespace framework {

// Event name -> the ids of the listeners a page's current document holds for it.
using PageListeners = std::map<std::string, std::set<std::uint64_t>, std::less<>>;

// What the dispatch takes from the application.
struct ChannelHost {
  HostHandle host;
  const ResolvedPermissions& permissions;
  const CommandHandler& command_handler;
  const PageLoadHook& page_load_hook;
};

// The page that made the call.
struct CallingPage {
  Window window;
  bool own_page = false;  // shows one of the application's own pages: only those are answered
  PageListeners& listeners;
};

// Runs one call: its answer goes to `respond`, at once or later, from any thread.
void run_page_call(const ChannelHost& host, CallingPage& page, PageCall call, InvokeResponder respond);

// A new document starts in the page's window: it holds no listeners, and the page-load hook
// forgets what the window's previous document left with the application. Run before anything the
// new document sends.
void begin_document(const ChannelHost& host, CallingPage& page);

// The refusal of an event name that breaks the rule of is_valid_event_name.
std::string invalid_event_name_text(std::string_view name);

}  // namespace framework
