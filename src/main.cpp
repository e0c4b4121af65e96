// The desk host's entry: the built-in application context on the desktop backend.
#include "context/app_context.hpp"
#include "startup.hpp"

int main() {
  vorn::run_host(&vorn::context::page_files(), [](const framework::PageFiles* files) {
    return vorn::context::build_app_context(files);
  });
}
