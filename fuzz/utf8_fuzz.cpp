// UTF-8 handling of system bytes: any bytes are checked and converted without fault; the lossy
// text is always well-formed, equals the input exactly when the input is well-formed, is left as it
// is by a second pass, and matches ICU's conversion with U+FFFD for each maximal invalid part.
// GLib's validator agrees on every text without NUL (it refuses NUL by design).
#include <glib.h>
#include <unicode/ustring.h>

#include <string>
#include <vector>

#include "fuzz_support.hpp"
#include "text_utf8.hpp"

namespace {

// ICU's own substitution, back in UTF-8; nothing when ICU fails.
std::optional<std::string> icu_lossy(std::string_view bytes) {
  UErrorCode status = U_ZERO_ERROR;
  std::vector<UChar> units(bytes.size() + 1);
  int32_t length = 0;
  u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, bytes.data(),
                       static_cast<int32_t>(bytes.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string text(static_cast<std::size_t>(length) * 3 + 1, '\0');
  int32_t written = 0;
  u_strToUTF8(text.data(), static_cast<int32_t>(text.size()), &written, units.data(), length, &status);
  if (U_FAILURE(status)) return std::nullopt;
  text.resize(static_cast<std::size_t>(written));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::as_text(data, size);
  const bool valid = vorn::is_valid_utf8(bytes);
  const std::string lossy = vorn::to_utf8_lossy(bytes);
  fuzz::check(vorn::is_valid_utf8(lossy), "the lossy text is well-formed");
  fuzz::check(valid == (lossy == bytes), "only ill-formed input is changed");
  fuzz::check(vorn::to_utf8_lossy(lossy) == lossy, "a second pass changes nothing");
  if (bytes.find('\0') == std::string_view::npos) {
    fuzz::check(valid == static_cast<bool>(g_utf8_validate(bytes.data(), static_cast<gssize>(size), nullptr)),
                "GLib agrees on well-formedness");
  }
  if (auto reference = icu_lossy(bytes)) fuzz::check(*reference == lossy, "ICU replaces the same parts");
  return 0;
}
