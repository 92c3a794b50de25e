// The library's own rule for the patterns of FileDirCheck, the same on every
// platform: "*" matches any run and "?" any one UTF-16 unit; every other unit
// means itself ("[" and "\\" included), whatever the locale. A leading dot is
// not special, so "*" matches hidden names too. Callers on a file system that
// ignores case fold both sides first.
#ifndef RVRESOURCE_PLATFORM_WILDCARD_MATCH_H_
#define RVRESOURCE_PLATFORM_WILDCARD_MATCH_H_

#include <string_view>

namespace NrvPlatform::internal {

bool WildcardMatch(std::u16string_view pattern, std::u16string_view name);

}  // namespace NrvPlatform::internal

#endif  // RVRESOURCE_PLATFORM_WILDCARD_MATCH_H_
