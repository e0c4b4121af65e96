// The event-name rule shared by emitting and subscribing.
#include <glib.h>
#include <unicode/uchar.h>

#include "framework/event.hpp"

namespace framework {

bool is_valid_event_name(std::string_view name) {
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return false;
  const char* end = name.data() + name.size();
  for (const char* p = name.data(); p < end; p = g_utf8_next_char(p)) {
    unsigned char byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) {
      if (g_ascii_isalnum(byte) || byte == '-' || byte == '/' || byte == ':' || byte == '_') continue;
      return false;
    }
    gunichar c = g_utf8_get_char(p);
    switch (g_unichar_type(c)) {
      case G_UNICODE_DECIMAL_NUMBER:
      case G_UNICODE_LETTER_NUMBER:
      case G_UNICODE_OTHER_NUMBER:
        continue;
      default:
        // The Alphabetic property, not just the letter categories: it also takes vowel signs,
        // circled letters and other marks that GLib does not count as letters.
        if (u_isUAlphabetic(static_cast<UChar32>(c))) continue;
        return false;
    }
  }
  return true;
}

}  // namespace framework
