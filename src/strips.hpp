#pragma once
// One transparent strip window per monitor work area, kept in step with the monitors.
#include <cstddef>
#include <string>

#include "framework/app.hpp"
#include "framework/window.hpp"

namespace vorn {

// "strip" followed by the monitor's index.
std::string strip_label(std::size_t index);

// Settings of a new strip window covering the monitor's work area.
framework::WindowSettings strip_window_settings(std::size_t index, const framework::Monitor& monitor);

// One synchronisation pass; must run on the event-loop thread.
void sync_strips(const framework::HostHandle& host);

// The posted task: runs one pass with the handle it owns.
void window_sync_tick(framework::HostHandle host);

// Body of the strip sync thread: every second posts one window_sync_tick, forever.
[[noreturn]] void strip_sync_loop(framework::HostHandle host);

}  // namespace vorn
