#pragma once
// Building the application context, once per process, on a thread of its own.
#include <optional>
#include <string>

#include "framework/context.hpp"

namespace context {

// Builds the whole context around the handed-in page files. Built-in values only: it reads no
// file or environment. Throws ContextBuildFailure (config.hpp) on a fault in those values.
framework::AppContext build_app_context(const framework::PageFiles& page_files);

// What the start-up and the context thread exchange. The start-up fills `page_files`, starts the
// thread and joins it; afterwards exactly one of `context` and `failure` is set.
struct ContextThreadSlot {
  const framework::PageFiles* page_files = nullptr;
  std::optional<framework::AppContext> context;
  std::string failure;  // why building failed
};

// The context thread's body. Start it with an 8 MiB stack, e.g.
//   pthread_attr_setstacksize(&attr, 8u << 20);
//   pthread_create(&thread, &attr, context_thread_start, &slot);
//   pthread_join(thread, nullptr);
//   if (!slot.context) { report slot.failure; exit(101); }
// Running out of memory ends the process at once (std::terminate).
void context_thread_entry(ContextThreadSlot& slot) noexcept;

// The same body with the signature pthread_create wants; `slot` is a ContextThreadSlot*.
extern "C" void* context_thread_start(void* slot);

}  // namespace context
