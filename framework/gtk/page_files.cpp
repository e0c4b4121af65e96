/*
 * Serves page files on the application's scheme and keeps web views' navigation on it. Each scheme
 * request becomes an AssetJob on a GTask. serve_asset runs on a worker thread, then finish_asset,
 * back in the creating thread's main context, turns the result into a 200 response or a not-found
 * error. The request holds a reference from task creation until finish_asset ends.
 */
#include "page_files.hpp"

#include <gio/gio.h>

#include "own_origin.hpp"

namespace framework {
namespace {

// Owned by the task data's destroy function; files points at the context's page files, which must
// outlive the job.
struct AssetJob {
  const PageFiles* files;
  std::string path;
  std::optional<ServedAsset> asset;
};

void serve_in_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<AssetJob*>(data);
  job->asset = serve_asset(*job->files, job->path);
  g_task_return_boolean(task, TRUE);
}

void finish_asset(GObject*, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<WebKitURISchemeRequest*>(data);
  auto* job = static_cast<AssetJob*>(g_task_get_task_data(G_TASK(result)));
  if (!job->asset) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no page file %s", job->path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  } else {
    // The bytes move to a heap vector so GBytes can use its storage without a copy. The free
    // function deletes the vector at the last GBytes reference, possibly after this returns, once
    // WebKit has read the stream.
    auto* bytes_owner = new std::vector<std::uint8_t>(std::move(job->asset->bytes));
    GBytes* bytes = g_bytes_new_with_free_func(
        bytes_owner->data(), bytes_owner->size(),
        [](gpointer owner) { delete static_cast<std::vector<std::uint8_t>*>(owner); }, bytes_owner);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_response_set_content_type(response, job->asset->content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }
  // Drops the reference taken in on_scheme_request, after the request was finished either way.
  g_object_unref(request);
}

// Decompression runs on a worker thread so that a large file never stalls the event loop.
void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* core = static_cast<AppCore*>(data);
  auto* job = new AssetJob{core->context.page_files, webkit_uri_scheme_request_get_path(request), {}};
  GTask* task = g_task_new(nullptr, nullptr, finish_asset, g_object_ref(request));
  g_task_set_task_data(task, job, [](gpointer p) { delete static_cast<AssetJob*>(p); });
  g_task_run_in_thread(task, serve_in_worker);
  g_object_unref(task);
}

gboolean decide_navigation(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                           gpointer) {
  // Decisions on received responses keep WebKit's default.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* target = webkit_navigation_action_get_request(action);
  const char* uri = target != nullptr ? webkit_uri_request_get_uri(target) : nullptr;
  // Only the NAVIGATION_ACTION type passes, so a new-window action is ignored even to an own
  // address.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr && is_own_address(uri)) {
    return FALSE;  // our own pages load as usual
  }
  webkit_policy_decision_ignore(decision);  // new windows and every other address stay out
  return TRUE;
}

}  // namespace

void serve_page_files(AppCore& core) {
  webkit_web_context_register_uri_scheme(core.web_context, own_scheme, on_scheme_request, &core, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(core.web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, own_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, own_scheme);
}

void keep_navigation_home(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_navigation), nullptr);
}

}  // namespace framework
