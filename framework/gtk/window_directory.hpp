#pragma once
// What threads other than the event loop's may read of the windows without visiting the loop:
// each window's label and, while the loop knows it, where the window stands and its scale.
// Written on the event-loop thread only, as the windows and their positions change.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "framework/window.hpp"

namespace framework {

struct WindowPlacement {
  PhysicalPosition origin;
  int scale = 1;
};

class WindowDirectory {
 public:
  void add(std::uint64_t id, const std::string& label);
  void remove(std::uint64_t id);
  void place(std::uint64_t id, WindowPlacement placement);
  void forget_placement(std::uint64_t id);

  // Label -> window, as list_webview_windows answers it.
  std::map<std::string, Window> listing() const;
  std::optional<WindowPlacement> placement(std::uint64_t id) const;

 private:
  struct Entry {
    std::string label;
    std::optional<WindowPlacement> placement;
  };
  mutable std::mutex lock_;
  std::map<std::uint64_t, Entry> entries_;
};

}  // namespace framework
