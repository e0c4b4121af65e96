// Loaded by WebKit into the web process. Gives each document of the application's own pages a
// socket to the host for its calls, and never makes the page wait for it: a call is written as far
// as the socket takes it (the rest when it takes more), and the answers are read on the web
// process's main loop as they come and handed to the page, in the order they arrive. A script
// message and its reply instead each cross WebKit's IPC threads and both processes' event loops,
// which for the few dozen small calls of every scan cost several times what the calls themselves do.
//
// The page sees one function, window.__VORN_NATIVE__(receiver), which the page bridge takes for
// itself at document start. It connects the document to the host, says hello (before anything
// else the document sends, so the host starts the window's new document first) and returns
// write(id, envelope), which sends one call and answers "" when the call is on its way, or why it
// is not (the channel has closed, the call is larger than a frame). Answers come as
// receiver(id, ok, text): ok and the answer's JSON text, or not ok and the refusal text; the id 0
// says that the host closed the channel, and the text why. When the document cannot be connected,
// __VORN_NATIVE__ answers undefined and the bridge calls through script messages instead.
#include <sys/socket.h>
#include <unistd.h>

#include <glib-unix.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <webkit2/webkit-web-extension.h>

#include "own_origin.hpp"
#include "page_frames.hpp"
#include "socket_address.hpp"

namespace {

namespace frames = framework::page_frames;

constexpr const char* native_name = "__VORN_NATIVE__";

std::string host_socket_name;  // abstract socket name, from the host

// One document's connection to the host.
struct Document {
  int fd = -1;
  guint read_watch = 0;
  guint write_watch = 0;
  frames::FrameReader reader;
  std::string unsent;
  JSCValue* receiver = nullptr;  // the bridge's function the answers go to
};

std::map<guint64, std::shared_ptr<Document>> documents;  // the current document of each page, by page id

void close_document(Document& document) {
  if (document.read_watch != 0) g_source_remove(document.read_watch);
  if (document.write_watch != 0) g_source_remove(document.write_watch);
  document.read_watch = document.write_watch = 0;
  if (document.fd >= 0) close(document.fd);
  document.fd = -1;
  if (document.receiver != nullptr) g_object_unref(document.receiver);
  document.receiver = nullptr;
}

// Calls the bridge's receiver; what the page's script throws stays in the page.
void hand_to_page(JSCValue* receiver, std::uint64_t id, bool ok, std::string_view text) {
  JSCContext* context = jsc_value_get_context(receiver);
  GBytes* bytes = g_bytes_new(text.data(), text.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  JSCValue* result = jsc_value_function_call(receiver, G_TYPE_DOUBLE, static_cast<double>(id), G_TYPE_BOOLEAN,
                                             ok ? TRUE : FALSE, JSC_TYPE_VALUE, value, G_TYPE_NONE);
  if (result != nullptr) g_object_unref(result);
  g_object_unref(value);
  if (jsc_context_get_exception(context) != nullptr) jsc_context_clear_exception(context);
}

// The host closed the channel or broke it: the page is told once, and nothing more is sent.
void lose_host(const std::shared_ptr<Document>& document, std::string_view why) {
  JSCValue* receiver = document->receiver;
  document->receiver = nullptr;
  close_document(*document);
  for (auto it = documents.begin(); it != documents.end(); ++it) {
    if (it->second != document) continue;
    documents.erase(it);
    break;
  }
  if (receiver == nullptr) return;
  hand_to_page(receiver, 0, false, why);
  g_object_unref(receiver);
}

// A source that may run within itself keeps its descriptor in the loop's poll set while it runs,
// rather than have GLib take it out and put it back, and wake the loop again, for every answer.
// Nothing here runs the loop inside itself.
guint watch_socket(int fd, GIOCondition condition, GUnixFDSourceFunc on_ready, std::weak_ptr<Document> document) {
  GSource* source = g_unix_fd_source_new(fd, condition);
  g_source_set_can_recurse(source, TRUE);
  g_source_set_callback(source, G_SOURCE_FUNC(on_ready), new std::weak_ptr<Document>(std::move(document)),
                        [](gpointer data) { delete static_cast<std::weak_ptr<Document>*>(data); });
  const guint id = g_source_attach(source, nullptr);
  g_source_unref(source);
  return id;
}

gboolean on_writable(gint, GIOCondition, gpointer data);

// Writes what the socket takes now; the rest waits for it to take more.
void flush(const std::shared_ptr<Document>& document) {
  while (!document->unsent.empty()) {
    const ssize_t written = send(document->fd, document->unsent.data(), document->unsent.size(), MSG_NOSIGNAL);
    if (written > 0) {
      document->unsent.erase(0, static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      if (document->write_watch == 0) document->write_watch = watch_socket(document->fd, G_IO_OUT, on_writable, document);
      return;
    } else {
      lose_host(document, "the host closed the page channel");
      return;
    }
  }
}

gboolean on_writable(gint, GIOCondition, gpointer data) {
  std::shared_ptr<Document> document = static_cast<std::weak_ptr<Document>*>(data)->lock();
  if (!document) return G_SOURCE_REMOVE;
  document->write_watch = 0;
  flush(document);
  return G_SOURCE_REMOVE;
}

// How long one wakeup may go on reading answers that are already there, before the loop's other
// sources (frames, the other pages' answers) get their turn.
constexpr gint64 read_on_us = 1000;

// What one read brought: every whole answer goes to the page, in order. False once the channel
// is gone (the host broke it, or the page's document went while its script ran); called only
// from the answer watch, which then ends by returning.
bool take_answers(const std::shared_ptr<Document>& document, const char* bytes, std::size_t size) {
  document->reader.feed(bytes, size);
  while (document->receiver != nullptr) {
    std::optional<std::string_view> frame = document->reader.next();
    if (!frame) break;
    const std::optional<frames::Message> message = frames::read_message(*frame);
    if (!message || (message->kind != frames::Kind::answer && message->kind != frames::Kind::error)) {
      document->read_watch = 0;
      lose_host(document, "the host sent what is no answer");
      return false;
    }
    hand_to_page(document->receiver, message->id, message->kind == frames::Kind::answer, message->body);
  }
  if (document->receiver != nullptr && document->reader.failed()) {
    document->read_watch = 0;
    lose_host(document, "the host sent an answer larger than a frame");
    return false;
  }
  return document->fd >= 0;
}

// Reads while answers are there. The page's next call goes out while its answer is handed over,
// and the host has most often answered it by the time the page's script returns: reading on
// hands that answer over now, rather than after a turn of the whole loop (and of WebKit's own
// event loop, which every settled promise schedules) for every call of a scan. Nothing here
// waits: a socket with nothing to read ends the turn.
gboolean on_readable(gint fd, GIOCondition, gpointer data) {
  std::shared_ptr<Document> document = static_cast<std::weak_ptr<Document>*>(data)->lock();
  if (!document) return G_SOURCE_REMOVE;
  const gint64 until = g_get_monotonic_time() + read_on_us;
  char chunk[64 * 1024];
  do {
    ssize_t got;
    do got = recv(fd, chunk, sizeof chunk, 0);
    while (got < 0 && errno == EINTR);
    if (got < 0 && errno == EAGAIN) return G_SOURCE_CONTINUE;
    if (got <= 0) {
      document->read_watch = 0;  // removed by returning
      lose_host(document, "the host closed the page channel");
      return G_SOURCE_REMOVE;
    }
    if (!take_answers(document, chunk, static_cast<std::size_t>(got))) {
      document->read_watch = 0;
      return G_SOURCE_REMOVE;
    }
  } while (g_get_monotonic_time() < until);
  return G_SOURCE_CONTINUE;
}

JSCValue* write_call(double id, const char* envelope, gpointer data) {
  JSCContext* context = jsc_context_get_current();
  std::shared_ptr<Document> document = static_cast<std::weak_ptr<Document>*>(data)->lock();
  if (!document || document->fd < 0) return jsc_value_new_string(context, "the host closed the page channel");
  const std::string_view text = envelope != nullptr ? envelope : "";
  if (frames::message_head_bytes + text.size() > frames::max_frame_bytes)
    return jsc_value_new_string(context, "the call is larger than the page channel carries");
  frames::append_message(document->unsent, frames::Kind::call, static_cast<std::uint64_t>(id), text);
  // Behind what waits already, in order; else at once.
  if (document->write_watch == 0) flush(document);
  return jsc_value_new_string(context, "");
}

// A connected socket, or -1. Connecting to a listening Unix socket does not wait: it is made at
// once or refused at once.
int connect_to_host() {
  sockaddr_un address;
  const socklen_t size = frames::abstract_socket_address(host_socket_name, address);
  if (size == 0) return -1;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// window.__VORN_NATIVE__(receiver), once for each document.
JSCValue* open_document(JSCValue* receiver, gpointer data) {
  JSCContext* context = jsc_context_get_current();
  const auto page_id = static_cast<guint64>(GPOINTER_TO_SIZE(data));
  if (documents.contains(page_id) || !jsc_value_is_function(receiver)) return jsc_value_new_undefined(context);
  const int fd = connect_to_host();
  if (fd < 0) return jsc_value_new_undefined(context);
  auto document = std::make_shared<Document>();
  document->fd = fd;
  document->receiver = JSC_VALUE(g_object_ref(receiver));
  frames::append_message(document->unsent, frames::Kind::hello, page_id);
  documents.emplace(page_id, document);
  document->read_watch = watch_socket(fd, G_IO_IN, on_readable, document);
  flush(document);
  if (document->fd < 0) return jsc_value_new_undefined(context);
  return jsc_value_new_function(context, nullptr, G_CALLBACK(write_call), new std::weak_ptr<Document>(document),
                                [](gpointer p) { delete static_cast<std::weak_ptr<Document>*>(p); },
                                JSC_TYPE_VALUE, 2, G_TYPE_DOUBLE, G_TYPE_STRING);
}

// The page's document is gone (a new one replaces it, or the page itself goes): so is its channel.
void end_document(guint64 page_id) {
  auto it = documents.find(page_id);
  if (it == documents.end()) return;
  std::shared_ptr<Document> document = std::move(it->second);
  documents.erase(it);
  close_document(*document);
}

void forget_page(gpointer data, GObject*) { end_document(static_cast<guint64>(GPOINTER_TO_SIZE(data))); }

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_object_weak_ref(G_OBJECT(page), forget_page, GSIZE_TO_POINTER(webkit_web_page_get_id(page)));
}

// A new document in a page's main frame: only one from the application's own scheme gets the
// function.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  const guint64 page_id = webkit_web_page_get_id(page);
  end_document(page_id);
  const char* uri = webkit_frame_get_uri(frame);
  if (uri == nullptr || !framework::is_own_address(uri)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function = jsc_value_new_function(context, native_name, G_CALLBACK(open_document),
                                              GSIZE_TO_POINTER(page_id), nullptr, JSC_TYPE_VALUE, 1,
                                              JSC_TYPE_VALUE);
  jsc_context_set_value(context, native_name, function);
  g_object_unref(function);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                              const GVariant* data) {
  auto* value = const_cast<GVariant*>(data);
  if (value == nullptr || !g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) return;
  host_socket_name = g_variant_get_string(value, nullptr);
  if (host_socket_name.empty()) return;
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
