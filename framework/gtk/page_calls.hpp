#pragma once
// What both transports of the page channel (the page socket, script messages) do with what a page
// sends: start its window's new document, serve its calls through the channel's one dispatch.
#include "core.hpp"
#include "page_call.hpp"

namespace framework {

// True when the view shows one of the application's own pages: the only ones answered.
bool is_own_page(WebKitWebView* view);

// A new document of `window` said hello on `channel`: it becomes the window's document channel,
// and the window is reset for the document (begin_document) before any of its calls is served.
void start_document(AppCore& core, WebWindow& window, DocumentChannel channel);

// Serves a call of `window`'s page that came on `channel`: a call of a document that is no longer
// the window's is refused. The answer goes to `respond`, at once or later, from any thread.
void serve_page_call(AppCore& core, WebWindow& window, DocumentChannel channel, PageCall call,
                     InvokeResponder respond);

}  // namespace framework
