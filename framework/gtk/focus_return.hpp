#pragma once
// A window built not to take the focus never stays the active window: a window manager that
// activates it all the same (i3 focuses whatever window is clicked, a button over a pet too) is
// asked at once to activate again the window that was active before, so typing goes on reaching
// the window the user types in.
#include "core.hpp"

namespace framework {

// Starts following _NET_ACTIVE_WINDOW for the application's windows (once per application).
void return_focus_from_unfocused_windows(AppCore& core);

}  // namespace framework
