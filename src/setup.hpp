#pragma once
// Brings the desk up once the event loop is ready: strips, their sync thread, the tray icon, the
// heartbeat and click-through threads.
#include "framework/app.hpp"
#include "framework/tray.hpp"

namespace vorn {

framework::Status setup_desk(framework::App& app);

// "quit", exactly, asks the application to exit with code 0; every other id is ignored.
void tray_menu_handler(const framework::HostHandle& host, const framework::MenuEvent& event);

}  // namespace vorn
