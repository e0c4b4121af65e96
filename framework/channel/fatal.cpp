// The fatal end of the process and the setup-hook failure text.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "framework/app.hpp"

namespace framework {

std::string setup_failure_text(std::string_view hook_error) {
  std::string text = "Failed to setup app: error encountered during setup hook: ";
  text.append(hook_error);
  return text;
}

void fail_fatally(std::string_view message) {
  // Other threads may still run: leave without static destructors, after one unbuffered write.
  std::string report = "thread 'main' failed:\n";
  report.append(message).append("\n");
  std::fflush(stderr);
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, report.data(), report.size());
  ::_exit(101);
}

}  // namespace framework
