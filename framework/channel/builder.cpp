// The application builder and its defaults, the same for every backend.
#include "framework/app.hpp"
#include "framework/invoke.hpp"

namespace framework {

AppBuilder new_app_builder() {
  AppBuilder builder;
  builder.command_handler = [](InvokeCall&&) { return false; };  // handles no command
  builder.setup_hook = [](App&) { return Status(); };             // does nothing and succeeds
  return builder;
}

AppBuilder& register_command_handler(AppBuilder& builder, CommandHandler handler) {
  builder.command_handler = std::move(handler);
  return builder;
}

AppBuilder& register_setup_hook(AppBuilder& builder, SetupHook hook) {
  builder.setup_hook = std::move(hook);
  return builder;
}

AppBuilder& register_page_load_hook(AppBuilder& builder, PageLoadHook hook) {
  builder.page_load_hook = std::move(hook);
  return builder;
}

AppBuilder& exit_on_end_signals(AppBuilder& builder, std::int32_t code) {
  builder.end_signal_exit_code = code;
  return builder;
}

}  // namespace framework
