// Argument reading for page commands and the texts of its rejections.
#include <array>
#include <charconv>
#include <string>

#include "framework/invoke.hpp"

namespace framework {
namespace {

// Wraps the text in double quotes and escapes quote, backslash, newline, carriage return, tab and
// NUL, so that edges and control characters stay visible in an error. For example, a"b becomes
// "a\"b" inside the added outer quotes. Every other byte, UTF-8 included, passes through
// unchanged.
std::string quoted_text(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

// Shortest text that reads back as the same double, never in exponent form, always with a
// decimal point ("1.0", "0.001", "1e300" written out in full).
std::string float_text(double value) {
  std::array<char, 400> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                    std::chars_format::fixed);
  // When to_chars reports an error the text starts empty; otherwise it spans exactly the written
  // characters.
  std::string text(buffer.data(), error == std::errc{} ? end : buffer.data());
  // Fixed notation prints an integral value without a point, so 3.0 gives "3" and becomes "3.0"
  // here, while 0.25 keeps "0.25".
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace

// Names a JSON value's kind for the text after "invalid type: ", adding the value itself for
// scalars. For example, true gives "boolean `true`", -3 and 3 both read as "integer", 2.0 gives
// "floating point `2.0`" and "x" gives "string \"x\"". Arrays and objects show only their kind.
std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + float_text(value.get<double>()) + "`";
    case Json::value_t::string: return "string " + quoted_text(value.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::binary: return "byte array";
    // A discarded value, like any type outside these cases, ends in "unit value" below.
    case Json::value_t::discarded: break;
  }
  return "unit value";
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
  std::string text = "command ";
  text.append(command).append(" missing required key ").append(key);
  return text;
}

std::string bytes_payload_reason(std::string_view command, std::string_view key) {
  std::string text = "command ";
  text.append(command).append(" expected a value for key ").append(key);
  text += " but the IPC call used a bytes payload";
  return text;
}

std::string invalid_type_reason(const Json& found, std::string_view expected) {
  std::string text = "invalid type: " + describe_json_value(found) + ", expected ";
  text.append(expected);
  return text;
}

std::string invalid_length_reason(std::size_t found, std::string_view expected) {
  std::string text = "invalid length " + std::to_string(found) + ", expected ";
  text.append(expected);
  return text;
}

std::string missing_field_reason(std::string_view key) {
  std::string text = "missing field `";
  text.append(key).append("`");
  return text;
}

// Wraps one of the reasons above with its key and command. Key "id", command "move" and reason
// "missing field `id`" give "invalid args `id` for command `move`: missing field `id`".
std::string argument_rejection(std::string_view command, std::string_view key,
                               std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

std::string command_not_found_text(std::string_view name) {
  std::string text = "Command ";
  text.append(name).append(" not found");
  return text;
}

// Accepts only a JSON string. Anything else is refused with its description, for example "invalid
// type: integer `5`, expected a string".
Result<std::string> ArgumentReader<std::string>::read(const Json& member) {
  if (!member.is_string()) return Error{invalid_type_reason(member, "a string")};
  return member.get<std::string>();
}

// Moves the string out of the member instead of copying it, leaving the member with a string whose
// contents are unspecified.
Result<std::string> ArgumentReader<std::string>::read(Json&& member) {
  if (!member.is_string()) return Error{invalid_type_reason(member, "a string")};
  return std::move(member.get_ref<std::string&>());
}

}  // namespace framework
