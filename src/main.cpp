// The desk host's entry: the built-in application context on the desktop backend.
#include "context/app_context.hpp"
#include "context/embedded.hpp"
#include "startup.hpp"

int main() {
  vorn::run_host(&context::page_files(), context::context_thread_entry);
}
