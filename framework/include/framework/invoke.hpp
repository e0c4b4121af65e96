#pragma once
// The page-to-host command channel: one call, its arguments, and its one answer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/app.hpp"
#include "framework/result.hpp"
#include "framework/window.hpp"

namespace framework {

using Json = nlohmann::json;

// The arguments of a call: normally one JSON value, or a raw byte body.
using InvokeBody = std::variant<Json, std::vector<std::uint8_t>>;

// Answers a call exactly once: with a JSON value (resolve) or an error text (reject).
using InvokeResponder = std::function<void(Result<Json> answer)>;

class InvokeCall {
 public:
  InvokeCall(std::string name, InvokeBody body, HostHandle host, Window window,
             InvokeResponder responder)
      : name_(std::move(name)), body_(std::move(body)), host_(std::move(host)),
        window_(std::move(window)), responder_(std::move(responder)) {}
  InvokeCall(InvokeCall&&) = default;
  InvokeCall& operator=(InvokeCall&&) = default;
  InvokeCall(const InvokeCall&) = delete;
  InvokeCall& operator=(const InvokeCall&) = delete;

  const std::string& name() const { return name_; }
  const InvokeBody& body() const { return body_; }
  InvokeBody& body() { return body_; }  // lets arguments be moved out instead of copied
  const HostHandle& host() const { return host_; }
  // The window whose page made the call (its web view carries the same label).
  const Window& window() const { return window_; }

 private:
  friend void resolve_invoke(InvokeCall&& call, Json answer);
  friend void reject_invoke(InvokeCall&& call, std::string error);

  std::string name_;
  InvokeBody body_;
  HostHandle host_;
  Window window_;
  InvokeResponder responder_;
};

inline void resolve_invoke(InvokeCall&& call, Json answer) {
  if (auto respond = std::exchange(call.responder_, nullptr)) respond(std::move(answer));
}
inline void reject_invoke(InvokeCall&& call, std::string error) {
  if (auto respond = std::exchange(call.responder_, nullptr)) respond(Error{std::move(error)});
}

// Reads one keyed argument as T. Specialise ArgumentReader<T> with
//   static Result<T> read(const Json& member);
// (and optionally read(Json&&) to take the value over) whose error text is the reason (e.g.
// "invalid type: integer `5`, expected a string").
template <class T>
struct ArgumentReader;

template <>
struct ArgumentReader<std::string> {
  static Result<std::string> read(const Json& member);
  static Result<std::string> read(Json&& member);
};

// The reasons an argument cannot be taken and the rejection text around them.
std::string missing_key_reason(std::string_view command, std::string_view key);
std::string bytes_payload_reason(std::string_view command, std::string_view key);
std::string invalid_type_reason(const Json& found, std::string_view expected);
std::string argument_rejection(std::string_view command, std::string_view key,
                               std::string_view reason);
// The short description of a JSON value used in type errors ("integer `5`", "map", ...).
std::string describe_json_value(const Json& value);
// Reasons a structured argument reader gives: "invalid length 3, expected ...", "missing field `x`".
std::string invalid_length_reason(std::size_t found, std::string_view expected);
std::string missing_field_reason(std::string_view key);
// The framework's answer to a call that no handler took: "Command <name> not found".
std::string command_not_found_text(std::string_view name);

// Takes the keyed argument `key` of `command` out of the call (moved, not copied), or the
// rejection text.
template <class T>
Result<T> invoke_argument(InvokeCall& call, std::string_view command, std::string_view key) {
  auto* args = std::get_if<Json>(&call.body());
  if (args == nullptr) return Error{argument_rejection(command, key, bytes_payload_reason(command, key))};
  if (!args->is_object()) return Error{argument_rejection(command, key, missing_key_reason(command, key))};
  auto member = args->find(key);
  if (member == args->end()) return Error{argument_rejection(command, key, missing_key_reason(command, key))};
  Result<T> value = ArgumentReader<T>::read(std::move(*member));
  if (!value) return Error{argument_rejection(command, key, value.error().message)};
  return value;
}

}  // namespace framework
