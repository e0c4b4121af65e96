/*
 * Every framework outcome is either a value or an Error with display text; Result<void>, named
 * Status, carries only a possible error. Both test true on success and are nodiscard, so an
 * outcome cannot be silently dropped.
 */
#pragma once
// Success-or-error values used by every framework operation.
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace framework {

// An error with its display text.
struct Error {
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  // Implicit on purpose: a function returning Result<T> can return a T or an Error directly.
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // std::get throws std::bad_variant_access when this holds an Error, so check ok() first.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

}  // namespace framework
