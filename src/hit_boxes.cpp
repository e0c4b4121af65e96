/*
 * Implements the store for the pages' click targets and the reader that turns a page's `boxes`
 * argument into HitBox values. Hits keeps one map version behind a mutex. replace and forget copy
 * that version, change the copy and publish it, which wakes any thread blocked in wait_for_change,
 * while snapshot hands out the current version as it stands. If an exception escapes a writing
 * section, its Breaker poisons the store: later writes are dropped and snapshot returns an empty
 * map.
 */
#include "hit_boxes.hpp"

#include <array>
#include <cmath>
#include <optional>

namespace vorn {

// For example, a box with x = 10 and w = 4 holds every px from 8 to 12; 12.5 is outside.
bool box_contains(const HitBox& box, double px, double py) {
  // Written so that a NaN anywhere makes the comparison false.
  return std::abs(px - box.x) <= box.w * 0.5 && std::abs(py - box.y) <= box.h * 0.5;
}

bool Hits::replace(const std::string& label, std::vector<HitBox> boxes) {
  std::lock_guard lock(mutex_);
  if (poisoned_) return false;
  // The Breaker is set up after the poison check, so an exception from the copy or the insert
  // below poisons the store.
  Breaker breaker{poisoned_};
  auto next = std::make_shared<HitMap>(*current_);
  next->insert_or_assign(label, std::move(boxes));
  publish(std::move(next));
  return true;
}

void Hits::forget(const std::string& label) {
  std::lock_guard lock(mutex_);
  // An absent label publishes nothing, so a waiting pass is not woken when nothing changed.
  if (poisoned_ || !current_->contains(label)) return;
  Breaker breaker{poisoned_};
  auto next = std::make_shared<HitMap>(*current_);
  next->erase(label);
  publish(std::move(next));
}

void forget_page_hit_boxes(const framework::HostHandle& host, const framework::Window& window) {
  if (Hits* hits = framework::lookup_state<Hits>(host)) hits->forget(window.label);
}

void Hits::publish(std::shared_ptr<const HitMap> next) {
  current_ = std::move(next);
  changed_.notify_all();
}

void Hits::wait_for_change(const std::shared_ptr<const HitMap>& seen) const {
  std::unique_lock lock(mutex_);
  // Compares versions, not contents: a replace with identical boxes still publishes a new pointer
  // and wakes the waiter.
  changed_.wait(lock, [&] { return current_ != seen; });
}

std::shared_ptr<const HitMap> Hits::snapshot() const {
  static const auto kEmpty = std::make_shared<const HitMap>();
  std::lock_guard lock(mutex_);
  return poisoned_ ? kEmpty : current_;
}

bool Hits::poisoned() const {
  std::lock_guard lock(mutex_);
  return poisoned_;
}

}  // namespace vorn

namespace {

using framework::Error;
using framework::Json;
using framework::Result;

Result<double> read_field(const Json& value) {
  if (!value.is_number()) return Error{framework::invalid_type_reason(value, "f64")};
  return value.get<double>();
}

Result<vorn::HitBox> read_object(const Json& object) {
  // The reader visits keys in ascending byte order (nlohmann keeps objects sorted) and stops at
  // the first bad value of one of the four; only then are missing keys reported, in x, y, w, h order.
  std::array<std::optional<double>, 4> fields;
  static constexpr std::array<const char*, 4> keys = {"x", "y", "w", "h"};
  for (const auto& [key, value] : object.items()) {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      // Keys other than the four are ignored.
      if (key != keys[i]) continue;
      auto field = read_field(value);
      if (!field) return field.error();
      fields[i] = field.value();
    }
  }
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (!fields[i]) return Error{framework::missing_field_reason(keys[i])};
  return vorn::HitBox{*fields[0], *fields[1], *fields[2], *fields[3]};
}

Result<vorn::HitBox> read_array(const Json& array) {
  std::array<double, 4> fields{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // [1,2,3] fails here at i = 3, while [1,2,3,4,5] reads all four fields and is then rejected
    // below for its length of 5.
    if (i >= array.size())
      return Error{framework::invalid_length_reason(i, "struct HitBox with 4 elements")};
    auto field = read_field(array[i]);
    if (!field) return field.error();
    fields[i] = field.value();
  }
  if (array.size() > 4)
    return Error{framework::invalid_length_reason(array.size(), "fewer elements in array")};
  return vorn::HitBox{fields[0], fields[1], fields[2], fields[3]};
}

}  // namespace

Result<std::vector<vorn::HitBox>> framework::ArgumentReader<std::vector<vorn::HitBox>>::read(
    const Json& member) {
  if (!member.is_array()) return Error{invalid_type_reason(member, "a sequence")};
  std::vector<vorn::HitBox> boxes;
  boxes.reserve(member.size());
  for (const auto& element : member) {
    // Any other element, such as a bare number, rejects the whole list; a partly read list is
    // never returned.
    Result<vorn::HitBox> box = element.is_object()  ? read_object(element)
                               : element.is_array() ? read_array(element)
                                                    : Error{invalid_type_reason(element, "struct HitBox")};
    if (!box) return box.error();
    boxes.push_back(box.value());
  }
  return boxes;
}
