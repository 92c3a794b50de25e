/// \file
/// Conversions between UTF-8 and the library's UTF-16 strings.
///
/// Hosts on platforms whose native strings are UTF-8 build the library's
/// paths and names with these. Unpaired surrogates survive a round trip: they
/// are written as the three-byte form of their code point (as WTF-8 does).
/// Every byte that does not begin a well-formed sequence reads as U+FFFD.
///
/// Example:
///
/// \code
/// std::u16string path = NrvCore::Utf8ToUtf16("/srv/hmi/Grüße/");
/// std::string back = NrvCore::Utf16ToUtf8(path);
/// \endcode
#ifndef RVRESOURCE_TEXT_CONVERSION_H_
#define RVRESOURCE_TEXT_CONVERSION_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace NrvCore {

/// The UTF-8 form of utf16. A surrogate pair becomes one four-byte sequence; an
/// unpaired surrogate becomes the three-byte form of its code point. Never
/// throws but for allocation.
inline std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    uint32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

/// The UTF-16 form of utf8. Every byte that does not begin a well-formed
/// sequence (overlong, beyond U+10FFFF, cut short) reads as U+FFFD and decoding
/// goes on at the next byte; the three-byte form of a surrogate code point
/// gives that unit back. Never throws but for allocation.
inline std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    size_t length = 0;
    uint32_t c = 0;
    uint32_t minimum = 0;
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
      minimum = 0x10000;
    }
    bool ok = length != 0 && i + length <= utf8.size();
    for (size_t k = 1; ok && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) {
        ok = false;
      } else {
        c = (c << 6) | (next & 0x3F);
      }
    }
    if (ok && (c < minimum || c > 0x10FFFF)) ok = false;
    if (!ok) {
      out += u'\xFFFD';
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    i += length;
  }
  return out;
}

}  // namespace NrvCore

#endif  // RVRESOURCE_TEXT_CONVERSION_H_
