// The desk host's entry: the built-in application context on the desktop backend.
#include "context/app_context.hpp"
#include "context/embedded.hpp"
#include "platform/standard_streams.hpp"
#include "single_instance.hpp"
#include "startup.hpp"

int main() {
  // Before the toolkit opens its display connection, which would otherwise take a closed 2.
  vorn::platform::keep_standard_streams_open();
  // Before anything is built: a second start in the same session leaves at once. The first keeps
  // the session for as long as it runs (run_host does not return).
  const vorn::InstanceClaim instance = vorn::keep_to_one_instance();
  vorn::run_host(&context::page_files(), context::context_thread_entry);
}
