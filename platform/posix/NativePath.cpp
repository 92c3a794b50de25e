/*
 * Converts UTF-16 paths to the UTF-8 bytes that system calls take, then tests and splits that
 * form.
 */
#include "platform/posix/NativePath.h"

#include "platform/Platform.h"
#include "rvResource/TextConversion.h"

namespace NrvPlatform {

const char16_t kPathSeparator = u'/';
const char16_t kPathSeparators[] = u"/";

bool IsRelativePath(const std::u16string& path) {
  // The empty test must come first: front() on an empty string is undefined.
  return !path.empty() && path.front() != u'/';
}

namespace posix {

std::string ToNativePath(const std::u16string& path) {
  return NrvCore::Utf16ToUtf8(path);
}

bool IsUsableNativePath(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

std::string ParentFolder(const std::string& path) {
  const std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For "/a", cutting at 0 would leave an empty path instead of the root.
  if (slash == 0) return "/";
  // A trailing slash counts: "a/b/" gives "a/b", not "a".
  return path.substr(0, slash);
}

}  // namespace posix
}  // namespace NrvPlatform
