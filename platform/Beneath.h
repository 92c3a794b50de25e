// Whether a path stays inside a folder once its symbolic links are resolved:
// the library follows no link out of the project it works in.
#ifndef RVRESOURCE_PLATFORM_BENEATH_H_
#define RVRESOURCE_PLATFORM_BENEATH_H_

#include <string>

namespace NrvPlatform {

// True when path, which begins with root, stays inside root once every
// symbolic link below root is resolved; root itself may be a link. What does
// not exist yet passes when the part of the path that exists stays inside,
// so a file about to be created is judged by its folder. With followLast
// false the last component is taken as it is, a link included (for removing
// the link itself). False when path does not begin with root, holds a ".."
// component below it, or the answer cannot be found (a folder that may not
// be searched, too many links).
bool ResolvesBeneath(const std::u16string& root, const std::u16string& path,
                     bool followLast);

namespace internal {

// The same question answered a component at a time with realpath, which
// ResolvesBeneath falls back on where the kernel has no openat2. It is
// stricter in one case: a link whose target does not exist is refused.
bool ResolvesBeneathByComponents(const std::u16string& root, const std::u16string& path,
                                 bool followLast);

}  // namespace internal
}  // namespace NrvPlatform

#endif  // RVRESOURCE_PLATFORM_BENEATH_H_
