// The multi-byte ANSI code pages through MultiByteToWideChar, a character at
// a time; the default code page is the system's (GetACP) when this build
// decodes it.
#include <windows.h>

#include <string>

#include "platform/NativeAnsiText.h"
#include "platform/SingleByteTables.h"

namespace NrvPlatform::internal {
namespace {

constexpr char16_t kReplacement = u'\xFFFD';

bool IsMultiByteCodePage(int32_t codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// Decodes bytes exactly, or fails on the first invalid sequence.
bool DecodeStrict(int32_t codePage, const unsigned char* bytes, size_t size,
                  std::u16string* out) {
  const auto* input = reinterpret_cast<const char*>(bytes);
  const int length = static_cast<int>(size);
  const int units = ::MultiByteToWideChar(
      static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS, input, length, nullptr, 0);
  if (units <= 0) return false;
  std::wstring wide(static_cast<size_t>(units), L'\0');
  if (::MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS, input,
                            length, wide.data(), units) != units) {
    return false;
  }
  out->append(wide.begin(), wide.end());
  return true;
}

}  // namespace

int32_t DefaultAnsiCodePage() {
  const auto system = static_cast<int32_t>(::GetACP());
  if (SingleByteUpperHalf(system) != nullptr || CanDecodeMultiByte(system)) return system;
  return 1252;
}

bool CanDecodeMultiByte(int32_t codePage) {
  return IsMultiByteCodePage(codePage) &&
         ::IsValidCodePage(static_cast<UINT>(codePage)) != 0;
}

namespace {

// A byte of 0x80 and above that starts no pair: what Windows' own tables
// give for it, written out here because the tables of systems that run
// Windows programs (Wine) differ in these few places. False for a byte that
// the code page's table decodes (932's half-width katakana).
bool DecodeLoneByte(int32_t codePage, unsigned char byte, char16_t* unit) {
  switch (codePage) {
    case 932:
      if (byte == 0x80) {
        *unit = u'\x0080';
      } else if (byte == 0xA0) {
        *unit = u'\xF8F0';
      } else if (byte >= 0xFD) {
        *unit = static_cast<char16_t>(0xF8F1 + (byte - 0xFD));
      } else {
        return false;
      }
      return true;
    case 936:
      *unit = byte == 0x80 ? u'\x20AC' : kReplacement;
      return true;
    case 950:
      *unit = byte == 0x80 ? u'\x0080' : kReplacement;
      return true;
    default:
      *unit = kReplacement;
      return true;
  }
}

}  // namespace

// A character at a time: a lead byte with the byte after it, or one byte.
// A pair that the table does not hold gives up its lead byte only, and the
// next byte may start a character again.
std::u16string DecodeMultiByte(int32_t codePage, const unsigned char* bytes,
                               size_t size) {
  std::u16string out;
  out.reserve(size);
  for (size_t i = 0; i < size;) {
    const unsigned char byte = bytes[i];
    if (byte < 0x80) {
      out += static_cast<char16_t>(byte);
      ++i;
      continue;
    }
    const bool lead = ::IsDBCSLeadByteEx(static_cast<UINT>(codePage), byte) != 0;
    if (lead) {
      if (i + 1 < size && DecodeStrict(codePage, bytes + i, 2, &out)) {
        i += 2;
      } else {
        out += kReplacement;
        ++i;
      }
      continue;
    }
    char16_t unit = kReplacement;
    if (!DecodeLoneByte(codePage, byte, &unit) &&
        DecodeStrict(codePage, bytes + i, 1, &out)) {
      ++i;
      continue;
    }
    out += unit;
    ++i;
  }
  return out;
}

}  // namespace NrvPlatform::internal
