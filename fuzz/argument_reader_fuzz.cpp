// A command's text argument: any argument body is read without fault; a text member is handed over
// unchanged, anything else is refused with the rejection text for that key; a number's description
// reads back as the same number.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/invoke.hpp"
#include "fuzz_support.hpp"

namespace {

using framework::Json;

framework::InvokeCall call_with(framework::InvokeBody body) {
  return framework::InvokeCall("cmd", std::move(body), framework::HostHandle{nullptr},
                               framework::Window{"strip0", 1}, [](framework::Result<Json>) {});
}

void check_read(const Json& args, const std::string& key) {
  auto call = call_with(args);
  auto value = framework::invoke_argument<std::string>(call, "cmd", key);
  const bool is_text = args.is_object() && args.contains(key) && args.at(key).is_string();
  if (is_text) {
    fuzz::check(value && value.value() == args.at(key).get_ref<const std::string&>(),
                "a text member is handed over unchanged");
    return;
  }
  const std::string prefix = "invalid args `" + key + "` for command `cmd`: ";
  fuzz::check(!value && value.error().message.rfind(prefix, 0) == 0, "a refusal names key and command");
}

void check_description(const Json& value) {
  const std::string text = framework::describe_json_value(value);
  fuzz::check(!text.empty(), "every value has a description");
  if (!value.is_number_float() || !std::isfinite(value.get<double>())) return;
  const std::string prefix = "floating point `";
  fuzz::check(text.rfind(prefix, 0) == 0 && text.back() == '`', "a float is described as one");
  const std::string number = text.substr(prefix.size(), text.size() - prefix.size() - 1);
  fuzz::check(number.find_first_of("eE") == std::string::npos && number.find('.') != std::string::npos,
              "a float is written out with a decimal point");
  fuzz::check(std::strtod(number.c_str(), nullptr) == value.get<double>(),
              "a float's text reads back as the same number");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Json args = fuzz::parse_json(fuzz::as_text(data, size));
  if (args.is_discarded()) {
    // Not JSON: the call carries a raw byte body, which no keyed argument can come from.
    auto call = call_with(std::vector<std::uint8_t>(data, data + size));
    auto value = framework::invoke_argument<std::string>(call, "cmd", "file");
    fuzz::check(!value && value.error().message.find("bytes payload") != std::string::npos,
                "a bytes body is refused as such");
    return 0;
  }
  check_read(args, "file");
  check_description(args);
  if (args.is_object()) {
    for (const auto& [key, member] : args.items()) {
      check_read(args, key);
      check_description(member);
    }
  }
  return 0;
}
