// Equality and hashing of UTF-16 keys for the hash indexes of the record
// maps and the string dictionaries.
#ifndef RVRESOURCE_CATALOGUE_TEXT_KEY_H_
#define RVRESOURCE_CATALOGUE_TEXT_KEY_H_

#include <cstddef>
#include <cstring>
#include <functional>
#include <string_view>

namespace NrvCore {
namespace internal {

// Equality needs no ordering of code units: comparing the bytes is enough
// and much faster than comparing unit by unit.
inline bool SameText(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

inline size_t HashText(std::u16string_view text) {
  return std::hash<std::u16string_view>{}(text);
}

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_TEXT_KEY_H_
