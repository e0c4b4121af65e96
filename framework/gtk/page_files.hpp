#pragma once
// The application's own scheme, which serves the page files, and the navigation policy that keeps
// every web view on it.
#include "core.hpp"

namespace framework {

// Registers the scheme on the web context: secure and CORS-enabled, never "local" (module scripts
// and fetch need a real origin).
void serve_page_files(AppCore& core);

// A web view's navigations: its own pages load, every other address and every new window stay out.
void keep_navigation_home(WebKitWebView* view);

}  // namespace framework
