#pragma once
// The host's end of the page socket: a listening socket that the web-process extension connects
// each of the application's pages to, and the calls that arrive on those connections, answered
// as the script-message channel answers them.
#include "core.hpp"

namespace framework {

// Opens the listening socket and tells the web processes where it is and where the extension
// lies. Without it (no socket, no extension) the pages call through script messages alone.
void open_page_socket(AppCore& core);

}  // namespace framework
