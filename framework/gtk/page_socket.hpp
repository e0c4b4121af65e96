#pragma once
// The host's end of the page socket: a listening socket that the web-process extension connects
// each document of the application's pages to. A connection's hello starts the window's new
// document; its calls are served in the order they come and answered as they finish.
#include "core.hpp"

namespace framework {

// Opens the listening socket and tells the web processes where it is and where the extension
// lies. Without it (no socket, no extension) the pages call through script messages alone.
void open_page_socket(AppCore& core);

}  // namespace framework
