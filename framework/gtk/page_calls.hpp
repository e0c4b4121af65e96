#pragma once
// What both page channels (script messages, the page socket) share: reading a call's envelope
// and running the call.
#include <optional>
#include <string>
#include <string_view>

#include "core.hpp"

namespace framework {

// One call as its envelope, the JSON text {"cmd", "args", "wait"}, gives it.
struct PageCall {
  std::string name;
  Json args;
  bool waited = true;  // false: the page reads no answer
};

// Nothing when the text is not such an envelope.
std::optional<PageCall> read_page_call(std::string_view text);

// True when the view shows one of the application's own pages: the only ones answered.
bool is_own_page(WebKitWebView* view);

// Runs a call of `window`'s page: a built-in operation, or a command of the application. The
// answer (the refusal of a page that is not the application's own, of an unknown command) goes
// to `respond`, at once or later, from any thread.
void run_page_call(AppCore& core, WebWindow& window, PageCall call, InvokeResponder respond);

}  // namespace framework
