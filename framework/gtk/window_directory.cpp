/*
 * Keeps a map from window id to label and optional placement behind one mutex, so that every
 * method locks for its whole body and readers get consistent copies.
 */
#include "window_directory.hpp"

namespace framework {

void WindowDirectory::add(std::uint64_t id, const std::string& label) {
  std::lock_guard guard(lock_);
  // Adding an id again replaces its label and drops any placement.
  entries_.insert_or_assign(id, Entry{label, std::nullopt});
}

void WindowDirectory::remove(std::uint64_t id) {
  std::lock_guard guard(lock_);
  entries_.erase(id);
}

void WindowDirectory::place(std::uint64_t id, WindowPlacement placement) {
  std::lock_guard guard(lock_);
  if (auto it = entries_.find(id); it != entries_.end()) it->second.placement = placement;
}

void WindowDirectory::forget_placement(std::uint64_t id) {
  std::lock_guard guard(lock_);
  if (auto it = entries_.find(id); it != entries_.end()) it->second.placement.reset();
}

std::map<std::string, Window> WindowDirectory::listing() const {
  std::lock_guard guard(lock_);
  std::map<std::string, Window> listing;
  // Keyed by label, emplace keeps the first entry for a label that two ids share, which is the
  // lowest id.
  for (const auto& [id, entry] : entries_) listing.emplace(entry.label, Window{entry.label, id});
  return listing;
}

std::optional<WindowPlacement> WindowDirectory::placement(std::uint64_t id) const {
  std::lock_guard guard(lock_);
  auto it = entries_.find(id);
  return it == entries_.end() ? std::nullopt : it->second.placement;
}

}  // namespace framework
