/*
 * Builds, from the core and a window, the host and calling-page values the shared page-call
 * dispatch needs, then routes a window's new document and its calls into that dispatch.
 */
#include "page_calls.hpp"

#include "own_origin.hpp"

namespace framework {
namespace {

ChannelHost channel_host(AppCore& core) {
  return ChannelHost{core.handle(), core.context.permissions.resolved, core.command_handler, core.page_load_hook};
}

CallingPage calling_page(WebWindow& window) {
  return CallingPage{Window{window.label, window.id}, is_own_page(window.view), window.listeners};
}

}  // namespace

bool is_own_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri != nullptr && is_own_address(uri);
}

void start_document(AppCore& core, WebWindow& window, DocumentChannel channel) {
  window.document_channel = channel;
  CallingPage page = calling_page(window);
  begin_document(channel_host(core), page);
}

void serve_page_call(AppCore& core, WebWindow& window, DocumentChannel channel, PageCall call,
                     InvokeResponder respond) {
  // start_document overwrote document_channel, so calls still arriving from a replaced document
  // fail this comparison.
  if (window.document_channel != channel) {
    respond(Error{"the call's document is no longer the page's"});
    return;
  }
  CallingPage page = calling_page(window);
  run_page_call(channel_host(core), page, std::move(call), std::move(respond));
}

}  // namespace framework
