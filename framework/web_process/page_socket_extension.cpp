// Loaded by WebKit into the web process. Gives the application's own pages a socket to the host
// for their calls: the call is written and, when the page waits for it, its answer read right
// away, while the page's script waits. A script message and its reply instead each cross WebKit's
// IPC threads and both processes' event loops, which for the few dozen small calls of every scan
// cost several times what the calls themselves do.
//
// The page sees one function, window.__VORN_NATIVE__(envelope, waited), which the page bridge
// takes for itself: it answers the frame the host wrote ("a" and the answer's JSON text, or "e"
// and the error text), "" for a call sent without waiting, and undefined when there is no socket,
// so that the bridge sends the call as a script message instead.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include <webkit2/webkit-web-extension.h>

#include "page_frames.hpp"
#include "page_socket_address.hpp"

namespace {

namespace frames = framework::page_frames;

constexpr std::string_view own_origin = "vorn://localhost/";
constexpr const char* native_name = "__VORN_NATIVE__";
// How long one read or write may wait for the host, which answers at once unless it is stuck.
constexpr int host_timeout_ms = 5000;

std::string host_socket_name;  // abstract socket name, from the host

struct PageSocket {
  int fd = -1;
  bool given_up = false;  // connecting failed, or the socket broke: script messages from now on
};
std::map<guint64, PageSocket> page_sockets;  // by page id

void close_socket(PageSocket& socket) {
  if (socket.fd >= 0) close(socket.fd);
  socket.fd = -1;
  socket.given_up = true;
}

bool wait_until(int fd, short events) {
  pollfd watched{fd, events, 0};
  for (;;) {
    const int ready = poll(&watched, 1, host_timeout_ms);
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      if (!wait_until(fd, POLLOUT)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool read_exact(int fd, char* out, std::size_t size) {
  while (size > 0) {
    const ssize_t got = recv(fd, out, size, 0);
    if (got > 0) {
      out += got;
      size -= static_cast<std::size_t>(got);
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else if (got < 0 && errno == EAGAIN) {
      if (!wait_until(fd, POLLIN)) return false;
    } else {
      return false;  // the host closed the socket, or it broke
    }
  }
  return true;
}

bool read_frame(int fd, std::string& payload) {
  unsigned char header[frames::header_bytes];
  if (!read_exact(fd, reinterpret_cast<char*>(header), sizeof header)) return false;
  const std::uint32_t length = frames::frame_length(header);
  if (length > frames::max_frame_bytes) return false;
  payload.resize(length);
  return read_exact(fd, payload.data(), payload.size());
}

// Connects the page to the host and names it, once; false when that cannot be done.
bool connect_page(guint64 page_id, PageSocket& socket) {
  if (socket.fd >= 0) return true;
  if (socket.given_up || host_socket_name.empty()) return false;
  socket.given_up = true;  // until the connection stands
  sockaddr_un address;
  const socklen_t address_size = frames::abstract_socket_address(host_socket_name, address);
  if (address_size == 0) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), address_size) != 0) {
    close(fd);
    return false;
  }
  std::string hello;
  frames::append_frame(hello, std::to_string(page_id));
  if (!write_all(fd, hello)) {
    close(fd);
    return false;
  }
  socket.fd = fd;
  socket.given_up = false;
  return true;
}

JSCValue* native_call(const char* envelope, gboolean waited, gpointer data) {
  JSCContext* context = jsc_context_get_current();
  const auto page_id = static_cast<guint64>(GPOINTER_TO_SIZE(data));
  PageSocket& socket = page_sockets[page_id];
  if (envelope == nullptr || !connect_page(page_id, socket)) return jsc_value_new_undefined(context);
  std::string frame;
  frames::append_frame(frame, envelope);
  // From here the host may have the call: a failure is the call's error, never a second sending.
  if (!write_all(socket.fd, frame)) {
    close_socket(socket);
    return jsc_value_new_string(context, "ethe host did not take the call");
  }
  if (!waited) return jsc_value_new_string(context, "");
  std::string answer;
  if (!read_frame(socket.fd, answer) || answer.empty()) {
    close_socket(socket);
    return jsc_value_new_string(context, "ethe host did not answer the call");
  }
  GBytes* bytes = g_bytes_new(answer.data(), answer.size());
  JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return value;
}

void forget_page(gpointer data, GObject*) {
  auto it = page_sockets.find(static_cast<guint64>(GPOINTER_TO_SIZE(data)));
  if (it == page_sockets.end()) return;
  if (it->second.fd >= 0) close(it->second.fd);
  page_sockets.erase(it);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  const guint64 page_id = webkit_web_page_get_id(page);
  page_sockets.emplace(page_id, PageSocket{});
  g_object_weak_ref(G_OBJECT(page), forget_page, GSIZE_TO_POINTER(page_id));
}

// Only the main frame of a page from the application's own scheme gets the function.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  const char* uri = webkit_frame_get_uri(frame);
  if (uri == nullptr || !std::string_view(uri).starts_with(own_origin)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* function = jsc_value_new_function(context, native_name, G_CALLBACK(native_call),
                                              GSIZE_TO_POINTER(webkit_web_page_get_id(page)), nullptr,
                                              JSC_TYPE_VALUE, 2, G_TYPE_STRING, G_TYPE_BOOLEAN);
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
