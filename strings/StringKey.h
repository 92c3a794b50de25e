// The key form of a text of the string table and its dictionaries: the text
// up to its first U+0000, with white space trimmed from both ends.
#ifndef RVRESOURCE_STRINGS_STRING_KEY_H_
#define RVRESOURCE_STRINGS_STRING_KEY_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fileops/NameRules.h"

#include "rvResource/FileOperHelper.h"

namespace NrvResource {
namespace internal {

// The length of text up to its first U+0000. Keys are looked up while
// screens are drawn: eight code units are tested at a time, with one vector
// comparison where SSE2 is there (every x86-64).
inline size_t LengthUpToNull(std::u16string_view text) {
  const char16_t* units = text.data();
  const size_t size = text.size();
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 8 <= size; i += 8) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(block, zero)) != 0) break;
  }
#else
  constexpr uint64_t kOnes = 0x0001000100010001u;
  constexpr uint64_t kTops = 0x8000800080008000u;
  for (; i + 8 <= size; i += 8) {
    uint64_t first = 0;
    uint64_t second = 0;
    std::memcpy(&first, units + i, sizeof first);
    std::memcpy(&second, units + i + 4, sizeof second);
    // Sets a lane's top bit when (and, before the first such lane, only
    // when) that lane is zero.
    if ((((first - kOnes) & ~first) | ((second - kOnes) & ~second)) & kTops) break;
  }
#endif
  while (i < size && units[i] != u'\0') ++i;
  return i;
}

// The text up to its first U+0000; texts never hold one.
inline std::u16string UpToFirstNull(const std::u16string& text) {
  return text.substr(0, LengthUpToNull(text));
}

inline std::u16string StringKey(const std::u16string& text) {
  std::u16string key = UpToFirstNull(text);
  CrvFileOperHelper::Trim(key);
  return key;
}

// StringKey without copying: a view into text.
inline std::u16string_view StringKeyView(const std::u16string& text) {
  const std::u16string_view view(text);
  return NrvCore::internal::TrimmedView(view.substr(0, LengthUpToNull(view)));
}

}  // namespace internal
}  // namespace NrvResource

#endif  // RVRESOURCE_STRINGS_STRING_KEY_H_
