#pragma once
// Start-up of the host and its exit policy.
#include <functional>

#include "context/app_context.hpp"
#include "framework/app.hpp"
#include "framework/assets.hpp"

namespace vorn {

// The body of the context thread: builds the context from the slot's page files and leaves
// either the context or the reason it failed in the slot (context::context_thread_entry).
using ContextThreadBody = std::function<void(context::ContextThreadSlot& slot)>;

// Refuses every exit request without a code (the one raised when the last window closes).
void on_run_event(const framework::HostHandle& host, framework::RunEvent& event);

// Assembles the application and gives this (first) thread to the event loop for good. Every
// start-up failure ends the process with exit status 101.
[[noreturn]] void run_host(const framework::PageFiles* page_files,
                           const ContextThreadBody& context_thread_body);

}  // namespace vorn
