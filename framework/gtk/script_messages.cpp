#include "script_messages.hpp"

#include <memory>
#include <vector>

#include "answer_once.hpp"
#include "page_calls.hpp"
#include "page_scripts.hpp"

namespace framework {
namespace {

constexpr const char* kMessageHandler = "vorn";
constexpr std::string_view kHello = "hello";

struct ScriptChannel;

// One message awaiting its reply. The reply is given once (answer_once sees to that) on the
// event-loop thread; WebKit's objects are let go there too.
struct PendingReply {
  AppCore* core;
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::weak_ptr<ScriptChannel> channel;
  bool answered = false;

  PendingReply(AppCore* owner, WebKitScriptMessageReply* message_reply, JSCContext* js_context,
               std::weak_ptr<ScriptChannel> script_channel)
      : core(owner), reply(webkit_script_message_reply_ref(message_reply)),
        context(JSC_CONTEXT(g_object_ref(js_context))), channel(std::move(script_channel)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;
  ~PendingReply() {
    // Once the loop is gone the process is ending, and the reply may leak.
    if (!core->on_loop_thread()) return;
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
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

// The host's end of one window's script messages. Lives as long as the window's signal
// connection; answers still held when it goes are dropped with it (its page never waited for them).
struct ScriptChannel {
  AppCore* core;
  std::uint64_t window_id;
  std::vector<HeldAnswer> held;
};

const DocumentChannel kScriptMessages{DocumentChannel::Kind::ScriptMessages, 0};

void send_reply(PendingReply& pending, const Result<Json>& answer);

void release_held_answers(ScriptChannel& channel) {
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

// Answers now, or, for a call sent without waiting, holds the answer until the next one the page
// waits for (or until a batch is full).
void settle(const std::shared_ptr<PendingReply>& pending, bool waited_for, Result<Json> answer) {
  auto channel = pending->channel.lock();
  if (waited_for || !channel || pending->answered) {
    send_reply(*pending, answer);
    return;
  }
  channel->held.push_back(HeldAnswer{pending, std::move(answer)});
  if (channel->held.size() >= max_held_answers) release_held_answers(*channel);
}

InvokeResponder reply_to(const std::shared_ptr<PendingReply>& pending, bool waited_for) {
  return answer_once(pending->core->handle(), [pending, waited_for](Result<Json> answer) {
    settle(pending, waited_for, std::move(answer));
  });
}

// The message's text, freed with g_free; nothing unless it is a string.
char* message_text(JSCValue* message) { return jsc_value_is_string(message) ? jsc_value_to_string(message) : nullptr; }

// Signal data: one reference to the window's channel.
using ChannelRef = std::shared_ptr<ScriptChannel>;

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
  g_autofree char* owned = message_text(message);
  const std::string_view text = owned != nullptr ? owned : "";
  if (text == kHello) {
    if (!is_own_page(window->view)) {
      send_reply(*pending, Error{"commands are answered only for the application's own pages"});
      return TRUE;
    }
    release_held_answers(*channel);  // the gone document's: nobody reads them
    start_document(core, *window, kScriptMessages);
    send_reply(*pending, Json(nullptr));
    return TRUE;
  }
  Result<PageCall> call = read_page_call(text);
  if (!call) {
    send_reply(*pending, call.error());
    return TRUE;
  }
  const bool waited = call.value().waited;
  serve_page_call(core, *window, kScriptMessages, std::move(call).value(), reply_to(pending, waited));
  return TRUE;
}

void free_channel_ref(gpointer data, GClosure*) { delete static_cast<ChannelRef*>(data); }

}  // namespace

void attach_script_messages(AppCore& core, WebWindow& window, WebKitUserContentManager* content) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr);
  auto channel = std::make_shared<ScriptChannel>(ScriptChannel{&core, window.id, {}});
  channel->held.reserve(max_held_answers);
  g_signal_connect_data(content, (std::string("script-message-with-reply-received::") + kMessageHandler).c_str(),
                        G_CALLBACK(on_page_message), new ChannelRef(channel), free_channel_ref,
                        GConnectFlags(0));
}

}  // namespace framework
