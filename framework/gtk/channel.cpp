// The page channel: the vorn:// scheme that serves the page files, the bridge scripts, page
// commands over one script message with reply, built-in operations and event delivery.
#include <gio/gio.h>

#include "core.hpp"
#include "gl_renderer.hpp"
#include "framework/event.hpp"
#include "page_calls.hpp"
#include "page_scripts.hpp"
#include "page_socket.hpp"

namespace framework {

namespace {

constexpr const char* kScheme = "vorn";
constexpr std::string_view kOrigin = "vorn://localhost/";
constexpr const char* kMessageHandler = "vorn";

// ---- page files -----------------------------------------------------------------------------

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

gboolean keep_navigation_home(WebKitWebView*, WebKitPolicyDecision* decision,
                              WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* target = webkit_navigation_action_get_request(action);
  const char* uri = target != nullptr ? webkit_uri_request_get_uri(target) : nullptr;
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri != nullptr &&
      std::string_view(uri).starts_with(kOrigin)) {
    return FALSE;  // our own pages load as usual
  }
  webkit_policy_decision_ignore(decision);  // new windows and every other address stay out
  return TRUE;
}

// ---- commands -------------------------------------------------------------------------------

struct PageChannel;

// One page call awaiting its answer. Answered at most once, always on the event-loop thread.
struct PendingReply {
  AppCore* core;
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::weak_ptr<PageChannel> channel;
  bool answered = false;

  PendingReply(AppCore* owner, WebKitScriptMessageReply* message_reply, JSCContext* js_context,
               std::weak_ptr<PageChannel> page_channel)
      : core(owner), reply(webkit_script_message_reply_ref(message_reply)),
        context(JSC_CONTEXT(g_object_ref(js_context))), channel(std::move(page_channel)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  ~PendingReply() {
    WebKitScriptMessageReply* r = reply;
    JSCContext* c = context;
    auto release = [r, c, dropped = !answered] {
      if (dropped) webkit_script_message_reply_return_error_message(r, "the command ended without an answer");
      webkit_script_message_reply_unref(r);
      g_object_unref(c);
    };
    // WebKit objects are touched on the loop thread only; once the loop is gone the process is
    // ending and the reply may leak.
    if (core->on_loop_thread()) release();
    else (void)queue_on_loop(*core, release);
  }
};

// The answer to a call the page sent without waiting for it (the bridge's send). The page reads
// none of it, so it is held back and crosses to the web process together with the next answer the
// page waits for: the hit boxes sent every drawing and the list published every scan pass then
// wake the page's process with the scan's next answer instead of each on its own.
struct HeldAnswer {
  std::shared_ptr<PendingReply> pending;
  Result<Json> answer;
};

// A page that waits for no answer (a follower strip) gets its held answers in batches of this many.
constexpr std::size_t max_held_answers = 32;

// The host's end of one window's page channel. Lives as long as the window's signal connections;
// answers still held when it goes are dropped with it (its page never waited for them).
struct PageChannel {
  AppCore* core;
  std::uint64_t window_id;
  std::vector<HeldAnswer> held;
};

void send_reply(PendingReply& pending, const Result<Json>& answer);

void release_held_answers(PageChannel& channel) {
  if (channel.held.empty()) return;
  std::vector<HeldAnswer> held;
  held.swap(channel.held);  // each reply below releases the held ones first: none are left then
  for (HeldAnswer& answer : held) send_reply(*answer.pending, answer.answer);
  held.clear();
  channel.held.swap(held);  // the buffer is kept for the next batch
}

void send_reply(PendingReply& pending, const Result<Json>& answer) {
  if (pending.answered) return;
  pending.answered = true;
  if (auto channel = pending.channel.lock()) release_held_answers(*channel);
  if (answer) {
    std::string text = to_json_text(answer.value());
    JSCValue* value = jsc_value_new_string(pending.context, text.c_str());
    webkit_script_message_reply_return_value(pending.reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(pending.reply, answer.error().message.c_str());
  }
}

// On the loop thread: answers now, or, for a call sent without waiting, holds the answer until the
// next one the page waits for (or until a batch is full).
void settle(const std::shared_ptr<PendingReply>& pending, bool waited_for, Result<Json> answer) {
  auto channel = pending->channel.lock();
  if (waited_for || !channel || pending->answered) {
    send_reply(*pending, answer);
    return;
  }
  channel->held.push_back(HeldAnswer{pending, std::move(answer)});
  if (channel->held.size() >= max_held_answers) release_held_answers(*channel);
}

InvokeResponder responder_for(std::shared_ptr<PendingReply> pending, bool waited_for) {
  return [pending, waited_for](Result<Json> answer) {
    AppCore& core = *pending->core;
    if (core.on_loop_thread()) {
      settle(pending, waited_for, std::move(answer));
      return;
    }
    (void)queue_on_loop(core, [pending, waited_for, answer = std::move(answer)]() mutable {
      settle(pending, waited_for, std::move(answer));
    });
  };
}

std::optional<std::string> string_member(const Json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::uint64_t> id_member(const Json& args, const char* key) {
  if (!args.is_object()) return std::nullopt;
  auto it = args.find(key);
  if (it == args.end() || !it->is_number_unsigned()) return std::nullopt;
  return it->get<std::uint64_t>();
}

Result<Json> run_builtin(AppCore& core, WebWindow& window, const std::string& name, const Json& args) {
  Status allowed = permission_gate(core.context.permissions.resolved, name, window.label, window.label, true);
  if (!allowed) return allowed.error();
  if (name == "plugin:event|listen") {
    auto event = string_member(args, "event");
    auto handler = id_member(args, "handler");
    if (!event) return Error{"invalid args `event` for command `listen`: expected a string"};
    if (!handler) return Error{"invalid args `handler` for command `listen`: expected a listener id"};
    if (!is_valid_event_name(*event))
      return Error{"invalid event name `" + *event +
                   "`: only alphanumeric characters, `-`, `/`, `:` and `_` are allowed"};
    window.listeners[*event].insert(*handler);
    return Json(*handler);
  }
  if (name == "plugin:event|unlisten") {
    auto event = string_member(args, "event");
    auto handler = id_member(args, "eventId");
    if (!event) return Error{"invalid args `event` for command `unlisten`: expected a string"};
    if (!handler) return Error{"invalid args `eventId` for command `unlisten`: expected a listener id"};
    auto it = window.listeners.find(*event);
    if (it != window.listeners.end()) {
      it->second.erase(*handler);
      if (it->second.empty()) window.listeners.erase(it);
    }
    return Json(nullptr);
  }
  return Error{"Command " + name + " is not supported by this host"};
}

}  // namespace

std::optional<PageCall> read_page_call(std::string_view text) {
  Json envelope = Json::parse(text, nullptr, false);
  if (envelope.is_discarded() || !envelope.is_object()) return std::nullopt;
  auto name = envelope.find("cmd");
  if (name == envelope.end() || !name->is_string()) return std::nullopt;
  PageCall call;
  call.name = name->get<std::string>();
  auto args = envelope.find("args");
  call.args = args != envelope.end() ? std::move(*args) : Json::object();
  auto wait = envelope.find("wait");
  call.waited = wait == envelope.end() || *wait != false;
  return call;
}

bool is_own_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri != nullptr && std::string_view(uri).starts_with(kOrigin);
}

void run_page_call(AppCore& core, WebWindow& window, PageCall call, InvokeResponder respond) {
  if (!is_own_page(window.view)) {
    respond(Error{"commands are answered only for the application's own pages"});
    return;
  }
  if (call.name.starts_with("plugin:")) {
    respond(run_builtin(core, window, call.name, call.args));
    return;
  }
  // The handler answers a call it takes; one it refuses is answered here.
  bool handled = false;
  if (core.command_handler)
    handled = core.command_handler(InvokeCall(call.name, std::move(call.args), core.handle(),
                                              Window{window.label, window.id}, respond));
  if (!handled) respond(Error{command_not_found_text(call.name)});
}

namespace {

// Signal data: one reference to the window's channel per connection.
using ChannelRef = std::shared_ptr<PageChannel>;

gboolean on_page_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                         gpointer data) {
  const ChannelRef& channel = *static_cast<ChannelRef*>(data);
  AppCore& core = *channel->core;
  auto pending = std::make_shared<PendingReply>(&core, reply, jsc_value_get_context(message), channel);

  WebWindow* window = core.window_by_id(channel->window_id);
  if (window == nullptr) {
    send_reply(*pending, window_gone());
    return TRUE;
  }
  std::optional<PageCall> call;
  if (jsc_value_is_string(message)) {
    char* text = jsc_value_to_string(message);
    call = read_page_call(text);
    g_free(text);
  }
  if (!call) {
    send_reply(*pending, Error{"malformed page message"});
    return TRUE;
  }
  const bool waited = call->waited;
  run_page_call(core, *window, std::move(*call), responder_for(pending, waited));
  return TRUE;
}

void free_channel_ref(gpointer data, GClosure*) { delete static_cast<ChannelRef*>(data); }

// A new document starts without listeners: the ones of the page it replaces are gone with it.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  PageChannel& channel = **static_cast<ChannelRef*>(data);
  channel.held.clear();  // answers the gone document never waited for
  AppCore& core = *channel.core;
  WebWindow* window = core.window_by_id(channel.window_id);
  if (window == nullptr) return;
  window->listeners.clear();
  if (core.page_load_hook) core.page_load_hook(core.handle(), Window{window->label, window->id});
}

// A crashed web process leaves an empty strip; load the page again.
void on_web_process_gone(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  webkit_web_view_reload(view);
}

void add_document_start_script(WebKitUserContentManager* content, const std::string& source) {
  static const gchar* const allow[] = {"vorn://localhost/*", nullptr};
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
  webkit_web_context_register_uri_scheme(core.web_context, kScheme, on_scheme_request, &core, nullptr);
  // Secure and CORS-enabled, never "local": module scripts and fetch need a real origin.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(core.web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

void attach_page_channel(AppCore& core, WebWindow& window, WebKitUserContentManager* content) {
  add_document_start_script(content, window_facts_script(window.label));
  if (core.context.config.global_page_bridge) {
    std::string bridge;
    for (std::string_view part : core.context.page_api_script) bridge.append(part).push_back('\n');
    if (!bridge.empty()) add_document_start_script(content, bridge);
  }
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr);
  auto channel = std::make_shared<PageChannel>(PageChannel{&core, window.id, {}});
  channel->held.reserve(max_held_answers);
  g_signal_connect_data(content, (std::string("script-message-with-reply-received::") + kMessageHandler).c_str(),
                        G_CALLBACK(on_page_message), new ChannelRef(channel), free_channel_ref,
                        GConnectFlags(0));
  g_signal_connect(window.view, "decide-policy", G_CALLBACK(keep_navigation_home), nullptr);
  g_signal_connect_data(window.view, "load-changed", G_CALLBACK(on_load_changed),
                        new ChannelRef(channel), free_channel_ref, GConnectFlags(0));
  g_signal_connect(window.view, "web-process-terminated", G_CALLBACK(on_web_process_gone), nullptr);
}

Status emit_to_all(const HostHandle& host, std::string_view name, const nlohmann::json& payload) {
  if (!is_valid_event_name(name))
    return Error{"invalid event name `" + std::string(name) +
                 "`: only alphanumeric characters, `-`, `/`, `:` and `_` are allowed"};
  AppCore& core = host.core();
  std::string script = event_delivery_script(name, payload);
  auto deliver = [&core, name = std::string(name), script = std::move(script)]() -> Result<bool> {
    for (auto& [id, window] : core.windows) {
      if (!window->listeners.contains(name) || !is_own_page(window->view)) continue;
      webkit_web_view_evaluate_javascript(window->view, script.c_str(), static_cast<gssize>(script.size()),
                                          nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
  };
  auto done = ask_loop<bool>(core, deliver);
  if (!done) return done.error();
  return {};
}

}  // namespace framework
