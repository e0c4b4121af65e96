// The event-name rule: any bytes are judged without fault; a name that passes is well-formed
// UTF-8; an ASCII name passes exactly when it holds only letters, digits, "-", "/", ":" and "_";
// and two well-formed texts pass together exactly when each passes alone.
#include <algorithm>
#include <cctype>

#include "framework/event.hpp"
#include "fuzz_support.hpp"
#include "text_utf8.hpp"

namespace {

bool plain_ascii_name(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) || c == '-' || c == '/' || c == ':' || c == '_';
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name = fuzz::as_text(data, size);
  const bool valid = framework::is_valid_event_name(name);
  if (valid) fuzz::check(vorn::is_valid_utf8(name), "a valid name is well-formed UTF-8");
  const bool ascii = std::all_of(name.begin(), name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) fuzz::check(valid == plain_ascii_name(name), "ASCII names follow the plain rule");

  const std::string_view head = name.substr(0, size / 2), tail = name.substr(size / 2);
  if (vorn::is_valid_utf8(head) && vorn::is_valid_utf8(tail)) {
    fuzz::check(valid == (framework::is_valid_event_name(head) && framework::is_valid_event_name(tail)),
                "the rule judges each character on its own");
  }
  return 0;
}
