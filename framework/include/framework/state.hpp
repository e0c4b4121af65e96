#pragma once
// The application's managed state: at most one object per type, shared by reference.
#include <map>
#include <memory>
#include <typeindex>

namespace framework {

class StateRegistry {
 public:
  template <class T>
  void manage(std::shared_ptr<T> value) {
    entries_[std::type_index(typeid(T))] = std::move(value);
  }
  // The managed object of type T, or nullptr when none was registered.
  template <class T>
  T* lookup() const {
    auto it = entries_.find(std::type_index(typeid(T)));
    return it == entries_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  std::map<std::type_index, std::shared_ptr<void>> entries_;
};

}  // namespace framework
