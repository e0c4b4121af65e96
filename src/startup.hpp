#pragma once
// Start-up of the host and its exit policy.
#include <functional>

#include "framework/app.hpp"
#include "framework/assets.hpp"
#include "framework/context.hpp"

namespace vorn {

// Builds the application context from the page files; throws when it fails.
using ContextBuilder = std::function<framework::AppContext(const framework::PageFiles*)>;

// Refuses every exit request without a code (the one raised when the last window closes).
void on_run_event(const framework::HostHandle& host, framework::RunEvent& event);

// Assembles the application and gives this (first) thread to the event loop for good. Every
// start-up failure ends the process with exit status 101.
[[noreturn]] void run_host(const framework::PageFiles* page_files, const ContextBuilder& build_context);

}  // namespace vorn
