// One UTF-8 sequence decoded strictly: shortest form only, no surrogates, nothing past
// U+10FFFF, as the library takes its texts in.
#pragma once

#include <cstddef>
#include <string_view>

namespace kurswandler {

struct Utf8Sequence {
  std::size_t length = 0;  // 0: the byte at `at` starts no valid sequence
  char32_t codePoint = 0;
};

constexpr Utf8Sequence DecodeUtf8(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    minimum = 0x10000;
  } else {
    return {};
  }
  if (length > text.size() - at) return {};
  char32_t codePoint = lead & (0x7FU >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0U) != 0x80U) return {};
    codePoint = (codePoint << 6) | (next & 0x3FU);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return {};
  return {length, codePoint};
}

}  // namespace kurswandler
