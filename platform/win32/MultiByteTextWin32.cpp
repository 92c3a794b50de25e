// The multi-byte ANSI code pages through MultiByteToWideChar; the default
// code page is the system's (GetACP) when this build decodes it.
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
  const int units = ::MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS,
                                          input, length, nullptr, 0);
  if (units <= 0) return false;
  std::wstring wide(static_cast<size_t>(units), L'\0');
  if (::MultiByteToWideChar(static_cast<UINT>(codePage), MB_ERR_INVALID_CHARS, input, length,
                            wide.data(), units) != units) {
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
  return IsMultiByteCodePage(codePage) && ::IsValidCodePage(static_cast<UINT>(codePage)) != 0;
}

// Whole texts go in one call; a text with an invalid sequence is decoded a
// character at a time, so that only the bytes that start no character are
// given up.
std::u16string DecodeMultiByte(int32_t codePage, const unsigned char* bytes, size_t size) {
  std::u16string out;
  if (size == 0) return out;
  out.reserve(size);
  if (size <= 0x7FFFFFFF && DecodeStrict(codePage, bytes, size, &out)) return out;
  out.clear();
  for (size_t i = 0; i < size;) {
    const bool lead = ::IsDBCSLeadByteEx(static_cast<UINT>(codePage), bytes[i]) != 0;
    if (lead && i + 1 < size && DecodeStrict(codePage, bytes + i, 2, &out)) {
      i += 2;
      continue;
    }
    if (!lead && DecodeStrict(codePage, bytes + i, 1, &out)) {
      ++i;
      continue;
    }
    out += kReplacement;
    ++i;
  }
  return out;
}

}  // namespace NrvPlatform::internal
