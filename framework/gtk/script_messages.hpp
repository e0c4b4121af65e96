#pragma once
// The page channel over WebKit's script messages, for a page whose web process has no page socket:
// each call is one message with reply on the "vorn" handler, and the message "hello", the
// document's first, starts the window's new document. Messages of one page arrive in the order it
// sent them.
#include "core.hpp"

namespace framework {

void attach_script_messages(AppCore& core, WebWindow& window, WebKitUserContentManager* content);

}  // namespace framework
