// Assembling the application context.
#include "context/app_context.hpp"

#include "context/capability.hpp"
#include "context/config.hpp"
#include "context/embedded.hpp"

namespace context {

// Only product_facts and permission_tables can throw ContextBuildFailure here; the exception
// passes to the caller and no partial context is returned.
framework::AppContext build_app_context(const framework::PageFiles& page_files) {
  framework::AppContext context;
  context.config = app_config();
  context.facts = product_facts();
  context.permissions = permission_tables();
  context.default_icon = app_icon();
  // The context keeps the address, not a copy, so the page files must outlive it.
  context.page_files = &page_files;
  context.page_api_script = {page_api_script()};
  return context;
}

void context_thread_entry(ContextThreadSlot& slot) noexcept {
  // A null pointer becomes a failure message instead of a dereference, so afterwards still exactly
  // one of context and failure is set.
  if (slot.page_files == nullptr) {
    slot.failure = "no page files were handed to the context thread";
    return;
  }
  // Only ContextBuildFailure is caught; any other exception leaving this noexcept function calls
  // std::terminate.
  try {
    slot.context.emplace(build_app_context(*slot.page_files));
  } catch (const ContextBuildFailure& failure) {
    slot.failure = failure.what();
  }
}

extern "C" void* context_thread_start(void* slot) {
  context_thread_entry(*static_cast<ContextThreadSlot*>(slot));
  return nullptr;
}

}  // namespace context
