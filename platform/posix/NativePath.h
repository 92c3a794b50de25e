// The native form of the library's paths on POSIX systems: UTF-8 bytes.
#ifndef RVRESOURCE_PLATFORM_POSIX_NATIVE_PATH_H_
#define RVRESOURCE_PLATFORM_POSIX_NATIVE_PATH_H_

#include <string>

namespace NrvPlatform {
namespace posix {

// The path as UTF-8; unpaired surrogates keep their three-byte form so that
// every UTF-16 name maps to exactly one file name. A U+0000 is kept as a zero
// byte, which no system call accepts as part of a name: callers check
// IsUsableNativePath first.
std::string ToNativePath(const std::u16string& path);
// False for an empty path and for a path holding a zero byte.
bool IsUsableNativePath(const std::string& path);
// The folder part of a native path ("." when it has none).
std::string ParentFolder(const std::string& path);

}  // namespace posix
}  // namespace NrvPlatform

#endif  // RVRESOURCE_PLATFORM_POSIX_NATIVE_PATH_H_
