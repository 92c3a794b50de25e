// The process-wide ANSI code page and the decoding of 8-bit text with it.
// Single-byte code pages decode through the tables here, so that they give
// the same text on every platform; the others go to the platform's decoder.
#include <atomic>

#include "platform/NativeAnsiText.h"
#include "platform/Platform.h"
#include "platform/SingleByteTables.h"

namespace NrvPlatform {

namespace {

// 0 until the host chooses a code page: the platform's default applies.
std::atomic<int32_t> g_codePage{0};

}  // namespace

bool SetAnsiCodePage(int32_t codePage) {
  if (internal::SingleByteUpperHalf(codePage) == nullptr &&
      !internal::CanDecodeMultiByte(codePage)) {
    return false;
  }
  g_codePage.store(codePage, std::memory_order_relaxed);
  return true;
}

int32_t GetAnsiCodePage() {
  const int32_t codePage = g_codePage.load(std::memory_order_relaxed);
  return codePage != 0 ? codePage : internal::DefaultAnsiCodePage();
}

std::u16string DecodeAnsiText(const unsigned char* bytes, size_t size) {
  const int32_t codePage = GetAnsiCodePage();
  const char16_t* upper = internal::SingleByteUpperHalf(codePage);
  if (upper == nullptr) return internal::DecodeMultiByte(codePage, bytes, size);

  std::u16string text(size, u'\0');
  for (size_t i = 0; i < size; ++i) {
    text[i] = bytes[i] < 0x80 ? static_cast<char16_t>(bytes[i]) : upper[bytes[i] - 0x80];
  }
  return text;
}

}  // namespace NrvPlatform
