// SIGTERM, SIGINT and SIGHUP end the application through its ordinary exit path, so what the
// exit cleans up (the tray icon's files) is cleaned up for them too.
#include <glib-unix.h>
#include <signal.h>

#include "core.hpp"

namespace framework {
namespace {

gboolean on_end_signal(gpointer data) {
  AppCore& core = *static_cast<AppCore*>(data);
  ask_exit(core.handle(), core.end_signal_exit_code.value_or(0));
  return G_SOURCE_CONTINUE;
}

bool ignored_at_start(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void watch_end_signals(AppCore& core) {
  if (!core.end_signal_exit_code) return;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    // Started under nohup, or in the background of a script: the starter meant it to go on.
    if (ignored_at_start(signal)) continue;
    // GLib's own handler only wakes the main loop; on_end_signal runs there.
    g_unix_signal_add(signal, on_end_signal, &core);
  }
}

}  // namespace framework
