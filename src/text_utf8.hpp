#pragma once
// Strict UTF-8 checks and lossy conversion of system bytes to text.
#include <string>
#include <string_view>

namespace vorn {

// True when the bytes are well-formed UTF-8: no overlong forms, no encoded surrogates, nothing
// above U+10FFFF and no sequence cut short. NUL bytes are valid characters.
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text with each ill-formed sequence (its maximal invalid prefix) replaced by
// one U+FFFD.
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace vorn
