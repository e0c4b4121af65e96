#pragma once
// The pages' click targets: one HitBox per rectangle, and Hits, every window's latest list.
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "framework/invoke.hpp"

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

// Shared by the command that writes it and the click-through thread that copies it. The lock
// counts as broken for good once an exception has left a section that held it.
class Hits {
 public:
  // Replaces the label's list; false (nothing stored) when the lock is broken.
  bool replace(const std::string& label, std::vector<HitBox> boxes);
  // A copy of the whole map; empty when the lock is broken.
  HitMap snapshot() const;

  // Runs `work` on the map under the lock, marking the lock broken if it throws.
  template <class Work>
  void with_map(Work&& work) {
    std::lock_guard lock(mutex_);
    Breaker breaker{poisoned_};
    work(map_);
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
  mutable std::mutex mutex_;
  HitMap map_;
  bool poisoned_ = false;
};

}  // namespace vorn

// Reads a page's `boxes` argument: an array of HitBox objects {x, y, w, h} or 4-number arrays.
template <>
struct framework::ArgumentReader<std::vector<vorn::HitBox>> {
  static framework::Result<std::vector<vorn::HitBox>> read(const framework::Json& member);
};
