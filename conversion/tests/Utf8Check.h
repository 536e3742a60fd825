// A strict enough UTF-8 check for what the conversion writes into its messages.
#pragma once

#include <cstddef>
#include <string_view>

namespace kurswandler {

inline bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// No character that a terminal or a text view acts on: C0 and C1 controls, DEL, the line
// and paragraph separators and the bidi controls. Expects valid UTF-8.
inline bool HasNoControls(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return false;
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0U;
    const auto third = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0U;
    if (c == 0xC2 && next >= 0x80 && next <= 0x9F) return false;                    // U+0080..U+009F
    if (c == 0xE2 && next == 0x80 && third >= 0xA8 && third <= 0xAE) return false;  // U+2028..U+202E
    if (c == 0xE2 && next == 0x81 && third >= 0xA6 && third <= 0xA9) return false;  // U+2066..U+2069
  }
  return true;
}

}  // namespace kurswandler
