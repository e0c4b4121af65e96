#pragma once
// The page learns that the pointer left its window. WebKit passes a leave on to the page as a
// pointer motion to where the leave happened; for a window cut to a shape, or one that stops
// taking the mouse, that point lies inside the view, often over the very element the pointer
// left, and the page would take the pointer to be still there until it comes back.
#include "core.hpp"

namespace framework {

// Follows the pointer entering and leaving the entry's view, and hands the view every leave from
// just outside it.
void watch_view_crossings(AppCore& core, WebWindow& entry);

// The window has just stopped taking the mouse: a view that still had the pointer is told that it
// left (the X server reports nothing until the pointer moves, and then a point inside the view).
void pointer_left_view(WebWindow& entry);

}  // namespace framework
