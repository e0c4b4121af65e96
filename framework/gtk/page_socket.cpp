#include "page_socket.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <glib-unix.h>

#include "answer_once.hpp"
#include "page_calls.hpp"
#include "page_frames.hpp"
#include "page_scripts.hpp"
#include "socket_address.hpp"
#include "web_process_dir.hpp"

namespace framework {

namespace frames = page_frames;

namespace {

// One document's connection: its socket, what has arrived of its frames, what is still to be
// written.
struct PageConnection {
  AppCore* core = nullptr;
  std::uint64_t id = 0;  // names the connection as a window's document channel
  int fd = -1;
  guint read_watch = 0;
  guint write_watch = 0;
  std::uint64_t window_id = 0;  // 0 until the hello has named the page
  frames::FrameReader reader;
  std::string unsent;

  DocumentChannel channel() const { return DocumentChannel{DocumentChannel::Kind::Socket, id}; }
};

struct PageSocketServer {
  std::map<int, std::shared_ptr<PageConnection>> connections;  // by socket
  std::uint64_t next_id = 1;
};

PageSocketServer& server() {
  static PageSocketServer instance;
  return instance;
}

void close_connection(PageConnection& connection) {
  if (connection.read_watch != 0) g_source_remove(connection.read_watch);
  if (connection.write_watch != 0) g_source_remove(connection.write_watch);
  connection.read_watch = connection.write_watch = 0;
  const int fd = connection.fd;
  connection.fd = -1;
  if (fd < 0) return;
  close(fd);
  server().connections.erase(fd);  // may free the connection: the last thing done with it
}

gboolean on_writable(gint, GIOCondition, gpointer data);

// While a source runs, GLib takes its descriptors out of the loop's poll set and puts them back
// after, and each step writes the loop's wakeup descriptor, which turns the loop once more: for
// every call a page makes. A source that may run within itself keeps its descriptors; no call
// runs the loop inside itself.
guint watch_socket(int fd, GIOCondition condition, GUnixFDSourceFunc on_ready, gpointer data) {
  GSource* source = g_unix_fd_source_new(fd, condition);
  g_source_set_callback(source, G_SOURCE_FUNC(on_ready), data, nullptr);
  g_source_set_can_recurse(source, TRUE);
  const guint id = g_source_attach(source, nullptr);
  g_source_unref(source);
  return id;
}

// Writes what it can without blocking; the rest waits for the socket to take more.
void flush(PageConnection& connection) {
  while (!connection.unsent.empty()) {
    const ssize_t written = send(connection.fd, connection.unsent.data(), connection.unsent.size(), MSG_NOSIGNAL);
    if (written > 0) {
      connection.unsent.erase(0, static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      if (connection.write_watch == 0)
        connection.write_watch = watch_socket(connection.fd, G_IO_OUT, on_writable, &connection);
      return;
    } else {
      close_connection(connection);
      return;
    }
  }
  if (connection.unsent.capacity() > frames::max_frame_bytes) std::string().swap(connection.unsent);
}

gboolean on_writable(gint, GIOCondition, gpointer data) {
  auto& connection = *static_cast<PageConnection*>(data);
  connection.write_watch = 0;
  flush(connection);
  return G_SOURCE_REMOVE;
}

void write_answer(PageConnection& connection, std::uint64_t call, const Result<Json>& answer) {
  if (connection.fd < 0) return;
  std::string text = answer ? to_json_text(answer.value()) : answer.error().message;
  frames::Kind kind = answer ? frames::Kind::answer : frames::Kind::error;
  if (frames::message_head_bytes + text.size() > frames::max_frame_bytes) {
    kind = frames::Kind::error;
    text = "the answer is larger than the page channel carries";
  }
  frames::append_message(connection.unsent, kind, call, text);
  // A peer that does not read what it asked for is let go before its answers fill the memory.
  if (connection.unsent.size() > frames::max_unsent_bytes) {
    close_connection(connection);
    return;
  }
  flush(connection);
}

InvokeResponder answer_on(AppCore& core, const std::shared_ptr<PageConnection>& connection, std::uint64_t call,
                          bool waited) {
  if (!waited) return [](Result<Json>) {};  // the page reads nothing back
  return answer_once(core.handle(), [page = std::weak_ptr(connection), call](Result<Json> answer) {
    if (auto live = page.lock()) write_answer(*live, call, answer);
  });
}

WebWindow* window_of_page(AppCore& core, std::uint64_t page_id) {
  for (auto& [id, window] : core.windows)
    if (window->view != nullptr && webkit_web_view_get_page_id(window->view) == page_id) return window.get();
  return nullptr;
}

// The hello starts the window's new document; every later frame is a call of that document. A
// frame that is neither is a peer that does not speak the channel: it is let go.
void take_frame(const std::shared_ptr<PageConnection>& connection, std::string_view frame) {
  AppCore& core = *connection->core;
  const std::optional<frames::Message> message = frames::read_message(frame);
  const frames::Kind expected = connection->window_id == 0 ? frames::Kind::hello : frames::Kind::call;
  if (!message || message->kind != expected) {
    close_connection(*connection);
    return;
  }
  if (message->kind == frames::Kind::hello) {
    WebWindow* window = window_of_page(core, message->id);
    if (window == nullptr) {
      close_connection(*connection);
      return;
    }
    connection->window_id = window->id;
    start_document(core, *window, connection->channel());
    return;
  }
  Result<PageCall> call = read_page_call(message->body);
  // Not known whether an unreadable call waits: it is answered, and the page drops an answer to a
  // call that does not wait.
  InvokeResponder respond = answer_on(core, connection, message->id, !call || call.value().waited);
  if (!call) {
    respond(call.error());
    return;
  }
  WebWindow* window = core.window_by_id(connection->window_id);
  if (window == nullptr) {
    respond(window_gone());
    return;
  }
  serve_page_call(core, *window, connection->channel(), std::move(call).value(), std::move(respond));
}

// One read of a socket's worth at a time, its frames served before the next: a peer that writes
// without pause is served as fast as it writes, never buffered beyond one frame.
gboolean on_readable(gint fd, GIOCondition, gpointer) {
  auto found = server().connections.find(fd);
  if (found == server().connections.end()) return G_SOURCE_REMOVE;
  std::shared_ptr<PageConnection> connection = found->second;  // kept while its frames run
  char chunk[64 * 1024];
  ssize_t got;
  do got = recv(fd, chunk, sizeof chunk, 0);
  while (got < 0 && errno == EINTR);
  if (got < 0 && errno == EAGAIN) return G_SOURCE_CONTINUE;
  if (got <= 0) {  // the page's process closed its end (the document is gone), or the socket broke
    connection->read_watch = 0;
    close_connection(*connection);
    return G_SOURCE_REMOVE;
  }
  connection->reader.feed(chunk, static_cast<std::size_t>(got));
  while (connection->fd >= 0) {
    std::optional<std::string_view> frame = connection->reader.next();
    if (!frame) break;
    take_frame(connection, *frame);
  }
  if (connection->fd >= 0 && connection->reader.failed()) {  // a frame over the limit
    connection->read_watch = 0;
    close_connection(*connection);
    return G_SOURCE_REMOVE;
  }
  return connection->fd >= 0 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

// Only the web processes this program started, running as the same user, may connect.
bool is_own_web_process(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) return false;
  std::ifstream stat("/proc/" + std::to_string(peer.pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // pid (comm) state ppid ...: the command name may hold spaces and parentheses.
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos) return false;
  char state = 0;
  long parent = 0;
  if (std::sscanf(line.c_str() + name_end + 1, " %c %ld", &state, &parent) != 2) return false;
  return parent == static_cast<long>(getpid());
}

gboolean on_connecting(gint listener, GIOCondition, gpointer data) {
  auto* core = static_cast<AppCore*>(data);
  for (;;) {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      break;  // nothing more waiting (or a failure the next connection may not have)
    }
    if (!is_own_web_process(fd)) {
      close(fd);
      continue;
    }
    auto connection = std::make_shared<PageConnection>();
    connection->core = core;
    connection->id = server().next_id++;
    connection->fd = fd;
    connection->read_watch = watch_socket(fd, G_IO_IN, on_readable, nullptr);
    server().connections.emplace(fd, std::move(connection));
  }
  return G_SOURCE_CONTINUE;
}

// Unguessable, though the peer check is what keeps others out: abstract names are listed to all.
std::string random_name() {
  gchar* uuid = g_uuid_string_random();
  std::string name = "vorn-page-" + std::to_string(getpid()) + "-" + uuid;
  g_free(uuid);
  return name;
}

// A socket in the abstract namespace: nothing on disk to clean up, gone with the process. Every
// document of every page connects on its own, so the backlog is the system's largest.
int listen_on(const std::string& name) {
  sockaddr_un address;
  const socklen_t size = frames::abstract_socket_address(name, address);
  if (size == 0) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 || listen(fd, SOMAXCONN) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

void open_page_socket(AppCore& core) {
  const std::optional<std::string> directory = web_process_extension_dir();
  if (!directory) return;
  const std::string name = random_name();
  const int listener = listen_on(name);
  if (listener < 0) return;
  g_unix_fd_add(listener, G_IO_IN, on_connecting, &core);
  webkit_web_context_set_web_extensions_directory(core.web_context, directory->c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(core.web_context, g_variant_new_string(name.c_str()));
}

}  // namespace framework
