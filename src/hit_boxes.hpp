#pragma once
// The pages' click targets: one HitBox per rectangle, and Hits, every window's latest list.
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/invoke.hpp"
#include "framework/window.hpp"

namespace vorn {

// Centre (x, y) and full size (w, h) in the window's logical pixels, y downward.
struct HitBox {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool operator==(const HitBox&) const = default;
};

// Inclusive edges; any comparison with a NaN counts as outside.
bool box_contains(const HitBox& box, double px, double py);

using HitMap = std::map<std::string, std::vector<HitBox>>;

// Shared by the command that writes it and the click-through thread that reads it. The map is
// never changed in place: a replacement publishes a new version, so a reader takes a snapshot by
// sharing the current one and a pass costs no copy. The lock counts as broken for good once an
// exception has left a section that held it.
class Hits {
 public:
  // Replaces the label's list; false (nothing stored) when the lock is broken.
  bool replace(const std::string& label, std::vector<HitBox> boxes);
  // Drops the label's list, so its window has no targets until its page sends some.
  void forget(const std::string& label);
  // The current version of the whole map, which later replacements leave as it is; an empty map
  // when the lock is broken.
  std::shared_ptr<const HitMap> snapshot() const;
  // Blocks until the current version is another than `seen` (a snapshot taken before).
  void wait_for_change(const std::shared_ptr<const HitMap>& seen) const;

  // Runs `work` under the lock on a new version of the map and publishes it, marking the lock
  // broken if it throws.
  template <class Work>
  void with_map(Work&& work) {
    std::lock_guard lock(mutex_);
    Breaker breaker{poisoned_};
    auto next = std::make_shared<HitMap>(*current_);
    work(*next);
    publish(std::move(next));
  }

  bool poisoned() const;

 private:
  struct Breaker {
    bool& poisoned;
    int unwinding = std::uncaught_exceptions();
    ~Breaker() {
      if (std::uncaught_exceptions() > unwinding) poisoned = true;
    }
  };
  void publish(std::shared_ptr<const HitMap> next);  // under the lock

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::shared_ptr<const HitMap> current_ = std::make_shared<const HitMap>();
  bool poisoned_ = false;
};

// The page-load hook: a new document in a window starts with no targets, whatever the document
// before it had sent.
void forget_page_hit_boxes(const framework::HostHandle& host, const framework::Window& window);

}  // namespace vorn

// Reads a page's `boxes` argument: an array of HitBox objects {x, y, w, h} or 4-number arrays.
template <>
struct framework::ArgumentReader<std::vector<vorn::HitBox>> {
  static framework::Result<std::vector<vorn::HitBox>> read(const framework::Json& member);
};
