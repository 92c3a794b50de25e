#include "platform/WildcardMatch.h"

namespace NrvPlatform::internal {

// Greedy with one step back: a mismatch after a "*" retries with the star
// taking one more unit, which is enough with no other kind of wildcard.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  constexpr std::u16string_view::size_type kNone = std::u16string_view::npos;
  std::u16string_view::size_type p = 0;
  std::u16string_view::size_type n = 0;
  std::u16string_view::size_type starAt = kNone;
  std::u16string_view::size_type starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starAt = p++;
      starName = n;
    } else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (starAt != kNone) {
      p = starAt + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace NrvPlatform::internal
