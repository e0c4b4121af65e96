#include "click_through.hpp"

#include <chrono>
#include <thread>

#include "framework/window.hpp"
#include "hit_boxes.hpp"

namespace vorn {
namespace {

bool window_is_hit(const framework::HostHandle& host, const framework::Window& window,
                   const std::vector<HitBox>& boxes) {
  if (boxes.empty()) return false;  // no query for a window without boxes
  const auto [cursor, origin, scale] = framework::cursor_over_window(host, window);
  if (!cursor || !origin) return false;
  const double s = scale ? scale.value() : 1.0;
  const double lx = (cursor.value().x - static_cast<double>(origin.value().x)) / s;
  const double ly = (cursor.value().y - static_cast<double>(origin.value().y)) / s;
  for (const auto& box : boxes)
    if (box_contains(box, lx, ly)) return true;
  return false;
}

// With no box in any window, every window wants to ignore the mouse; when each was last asked to
// (or never asked: a window starts ignoring), the pass has nothing to do and asks the event loop
// nothing, so an empty desk wakes no other thread.
bool nothing_to_switch(const HitMap& hits, const LastApplied& last_applied) {
  for (const auto& [label, boxes] : hits)
    if (!boxes.empty()) return false;
  for (const auto& [label, ignoring] : last_applied)
    if (!ignoring) return false;
  return true;
}

}  // namespace

std::shared_ptr<const HitMap> click_through_pass(const framework::HostHandle& host, LastApplied& last_applied) {
  Hits* hits = framework::lookup_state<Hits>(host);
  if (hits == nullptr) return nullptr;
  std::shared_ptr<const HitMap> snapshot = hits->snapshot();
  if (nothing_to_switch(*snapshot, last_applied)) return snapshot;
  static const std::vector<HitBox> kNoBoxes;
  for (const auto& [label, window] : framework::list_webview_windows(host)) {
    auto listed = snapshot->find(label);
    const auto& boxes = listed == snapshot->end() ? kNoBoxes : listed->second;
    const bool wanted_ignoring = !window_is_hit(host, window, boxes);
    auto applied = last_applied.find(label);
    const bool current_ignoring = applied == last_applied.end() ? true : applied->second;
    if (wanted_ignoring == current_ignoring) continue;
    last_applied.insert_or_assign(label, wanted_ignoring);
    (void)framework::set_pass_through(host, window, wanted_ignoring);
  }
  return nullptr;
}

void click_through_loop(framework::HostHandle host) {
  LastApplied last_applied;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    try {
      if (auto unchanged = click_through_pass(host, last_applied))
        if (Hits* hits = framework::lookup_state<Hits>(host)) hits->wait_for_change(unchanged);
    } catch (...) {
      // A background pass never ends its thread.
    }
  }
}

}  // namespace vorn
