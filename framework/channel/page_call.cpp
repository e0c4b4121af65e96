/*
 * Turns the text of a page call into a PageCall, parsing the JSON through a depth-limited SAX
 * builder. parse_bounded_json drives nlohmann's SAX parser with DepthLimitedBuilder, which
 * forwards every event to the library's own DOM builder but refuses any object or array opened
 * past max_call_depth. read_page_call then checks the envelope and moves its name, args and wait
 * flag into the call.
 */
#include "page_call.hpp"

#include <string>

namespace framework {
namespace {

// The parser's own DOM builder, stopped at the first value nested deeper than the limit: the
// parse ends there, with nothing deeper built.
class DepthLimitedBuilder {
 public:
  // The DOM builder is made without exceptions, so a syntax error ends the parse with a false
  // return instead of a throw.
  explicit DepthLimitedBuilder(Json& root) : dom_(root, false) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) { return dom_.number_integer(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    return dom_.number_float(value, text);
  }
  bool string(Json::string_t& value) { return dom_.string(value); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool key(Json::string_t& value) { return dom_.key(value); }
  bool start_object(std::size_t size) { return deeper() && dom_.start_object(size); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t size) { return deeper() && dom_.start_array(size); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& token, const Exception& error) {
    return dom_.parse_error(position, token, error);
  }

  bool too_deep() const { return too_deep_; }

 private:
  // Counts each opened container, so the 65th nested level fails here and stops the parse. depth_
  // is not lowered after a refusal, because no end event follows once the parse has stopped.
  bool deeper() {
    if (++depth_ <= max_call_depth) return true;
    too_deep_ = true;
    return false;
  }

  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::size_t depth_ = 0;
  bool too_deep_ = false;
};

}  // namespace

Result<Json> parse_bounded_json(std::string_view text) {
  Json value;
  DepthLimitedBuilder builder(value);
  const bool parsed = Json::sax_parse(text.data(), text.data() + text.size(), &builder);
  // This is checked before the parse result because a refusal also makes sax_parse return false,
  // which would otherwise be reported as "not JSON".
  if (builder.too_deep())
    return Error{"nested deeper than " + std::to_string(max_call_depth) + " levels"};
  if (!parsed) return Error{"not JSON"};
  return value;
}

Result<PageCall> read_page_call(std::string_view text) {
  Result<Json> parsed = parse_bounded_json(text);
  if (!parsed) return Error{"malformed page call: " + parsed.error().message};
  Json& envelope = parsed.value();
  auto name = envelope.is_object() ? envelope.find("cmd") : envelope.end();
  if (!envelope.is_object() || name == envelope.end() || !name->is_string())
    return Error{"malformed page call: no command name"};
  PageCall call;
  call.name = std::move(name->get_ref<std::string&>());
  auto args = envelope.find("args");
  call.args = args != envelope.end() ? std::move(*args) : Json::object();
  auto wait = envelope.find("wait");
  // A missing "wait", or any value not equal to false, means the page waits for the answer.
  call.waited = wait == envelope.end() || *wait != false;
  return call;
}

}  // namespace framework
