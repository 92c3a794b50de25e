// Path pieces shared by every catalogue: the separator and the decimal form
// of language ids in folder names.
#ifndef RVRESOURCE_CORE_PATHS_H_
#define RVRESOURCE_CORE_PATHS_H_

#include <cstdint>
#include <string>

#include "platform/Platform.h"

namespace NrvCore {
namespace internal {

// The id as "%d" writes it: a minus sign for negative ids, no padding.
inline std::u16string DecimalText(int32_t value) {
  std::u16string digits;
  int64_t rest = value;
  const bool negative = rest < 0;
  if (negative) rest = -rest;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + rest % 10));
    rest /= 10;
  } while (rest != 0);
  if (negative) digits.insert(digits.begin(), u'-');
  return digits;
}

// folder + separator + name.
inline std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
  std::u16string path = folder;
  path += NrvPlatform::kPathSeparator;
  path += name;
  return path;
}

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CORE_PATHS_H_
