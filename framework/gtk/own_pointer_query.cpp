#include "own_pointer_query.hpp"

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

namespace framework {

namespace {

// One connection per thread, opened at its first question. Xcb connections may be used from any
// thread; keeping one per thread keeps their replies apart.
struct OwnConnection {
  xcb_connection_t* connection = nullptr;
  xcb_window_t root = 0;
  bool failed = false;

  ~OwnConnection() {
    if (connection != nullptr) xcb_disconnect(connection);
  }

  bool open(const std::string& display) {
    if (connection != nullptr) return true;
    if (failed || display.empty()) return false;
    int screen_number = 0;
    connection = xcb_connect(display.c_str(), &screen_number);
    if (xcb_connection_has_error(connection) != 0) {
      drop();
      return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; screens.rem > 0 && i < screen_number; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) {
      drop();
      return false;
    }
    root = screens.data->root;
    return true;
  }

  void drop() {
    if (connection != nullptr) xcb_disconnect(connection);
    connection = nullptr;
    failed = true;
  }
};

}  // namespace

std::optional<CursorPosition> pointer_on_own_connection(const std::string& display) {
  thread_local OwnConnection own;
  if (!own.open(display)) return std::nullopt;
  xcb_query_pointer_reply_t* reply =
      xcb_query_pointer_reply(own.connection, xcb_query_pointer(own.connection, own.root), nullptr);
  if (reply == nullptr) {
    own.drop();  // the connection broke: the event loop answers from now on
    return std::nullopt;
  }
  const CursorPosition position{static_cast<double>(reply->root_x), static_cast<double>(reply->root_y)};
  std::free(reply);
  return position;
}

}  // namespace framework
