#pragma once
// Lets a strip window take the mouse only while the cursor is over one of its page's hit boxes.
#include <map>
#include <memory>
#include <string>

#include "framework/app.hpp"
#include "hit_boxes.hpp"

namespace vorn {

// Label -> the pass-through state last requested for it (true: ignores the mouse).
using LastApplied = std::map<std::string, bool>;

// One pass over every web-view window: hit test against the latest Hits snapshot and switch the
// windows whose wanted state differs from the one last requested. Returns the snapshot when it
// had nothing to switch (no box in any window, every window ignoring the mouse), else null.
std::shared_ptr<const HitMap> click_through_pass(const framework::HostHandle& host, LastApplied& last_applied);

// Body of the click-through thread: a pass every 60 ms (a sleep between passes), forever. While
// there is nothing to switch, the thread waits for the pages' next boxes instead: a desk without
// targets wakes no thread.
[[noreturn]] void click_through_loop(framework::HostHandle host);

}  // namespace vorn
