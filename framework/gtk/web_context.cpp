// The web context every window's view shares, and what each window's page channel is made of:
// the scripts placed at document start, both transports, the navigation policy.
#include "core.hpp"
#include "gl_renderer.hpp"
#include "own_origin.hpp"
#include "page_files.hpp"
#include "page_scripts.hpp"
#include "page_socket.hpp"
#include "script_messages.hpp"

namespace framework {

namespace {

// A crashed web process leaves an empty strip; load the page again.
void on_web_process_gone(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  webkit_web_view_reload(view);
}

void add_document_start_script(WebKitUserContentManager* content, const std::string& source) {
  static const std::string own_pages = std::string(own_origin) + "*";
  const gchar* const allow[] = {own_pages.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// JavaScriptCore tuned for a small page that runs all day. Its optimizing tiers keep recompiling
// the page's small per-frame functions, which costs the web process more than the faster code
// saves: without the top tier (FTL), measured on six pets, its CPU falls from about 30 % to 25 % of
// a core; without the DFG tier as well its CPU stays the same and it keeps about 5 MB less. The
// interpreter and the baseline JIT stay: without the baseline JIT the page would cost some 9
// points more. The page's heap is a few megabytes, collected in a millisecond or two by the thread
// that runs the script: helper threads for marking and a concurrent collector thread only add
// wake-ups, which with no pets were a fifth of what the program spends (1.35 % of a core against
// 1.1 %). Every collection is a full one: with young-generation collections the engine settles,
// in some starts (one in three to one in eight here), into collecting only the young objects; the
// web process then grows by 0.6-0.8 MB a second for up to a minute before a full collection gives
// it back (its memory swinging between 108 and 147 MB with six pets). Full collections of a heap
// this small take about 2 ms each: some 0.3 % of a core more in all. Set before the web process
// starts, which takes them from the environment; a value the user set wins, and programs started
// for the user keep the environment Vorn started with.
void tune_script_engine() {
  g_setenv("JSC_useFTLJIT", "false", FALSE);
  g_setenv("JSC_useDFGJIT", "false", FALSE);
  g_setenv("JSC_numberOfGCMarkers", "1", FALSE);
  g_setenv("JSC_useConcurrentGC", "false", FALSE);
  g_setenv("JSC_useGenerationalGC", "false", FALSE);
}

}  // namespace

void prepare_web_context(AppCore& core) {
  choose_web_drawing(gdk_display_get_default());
  tune_script_engine();
  core.web_context = webkit_web_context_new();
  open_page_socket(core);
  // The document-browser model keeps WebKit's memory cache: a walking pet switches between two
  // sprites several times a second, and without the cache every switch fetches and decodes again.
  webkit_web_context_set_cache_model(core.web_context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  serve_page_files(core);
}

void attach_page_channel(AppCore& core, WebWindow& window, WebKitUserContentManager* content) {
  add_document_start_script(content, window_facts_script(window.label));
  if (core.context.config.global_page_bridge) {
    std::string bridge;
    for (std::string_view part : core.context.page_api_script) bridge.append(part).push_back('\n');
    if (!bridge.empty()) add_document_start_script(content, bridge);
  }
  attach_script_messages(core, window, content);
  keep_navigation_home(window.view);
  g_signal_connect(window.view, "web-process-terminated", G_CALLBACK(on_web_process_gone), nullptr);
}

}  // namespace framework
