#pragma once
// The pointer's place on the screen, asked on a connection to the X server that belongs to the
// calling thread: the toolkit's connection is the event-loop thread's, and a thread that asks every
// few frames would otherwise wake the loop each time.
#include <optional>
#include <string>

#include "framework/window.hpp"

namespace framework {

// Physical pixels of the screen; nothing when this thread cannot reach the X server `display`
// (it then stops trying and the caller asks the event loop instead).
std::optional<CursorPosition> pointer_on_own_connection(const std::string& display);

}  // namespace framework
