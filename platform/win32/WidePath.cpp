/*
 * Turns the library's UTF-16 paths into strings for the wide Win32 calls, splits paths at their
 * last separator and maps Win32 error codes to errno values. ToWidePath does not check its input,
 * so callers test it with IsUsablePath first. Paths under 248 units pass through unchanged; longer
 * ones are made absolute where needed, then prefixed.
 */
#include "platform/win32/WidePath.h"

#include <windows.h>

#include <cerrno>

#include "platform/Platform.h"

namespace NrvPlatform {

const char16_t kPathSeparator = u'\\';

namespace win32 {
namespace {

// CreateDirectoryW refuses 12 characters before MAX_PATH (room for an 8.3
// name), so the prefix is given from there on.
constexpr size_t kLongPath = MAX_PATH - 12;

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

// The absolute form of a relative or drive-relative path, as Windows would
// resolve it without the prefix.
std::wstring FullPath(const std::wstring& path) {
  DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  // The first call counts the terminating null and a successful second one does not, so a size
  // that reaches the buffer's means the path grew in between.
  if (size == 0 || size >= full.size()) return path;
  full.resize(size);
  return full;
}

}  // namespace

bool IsUsablePath(const std::u16string& path) {
  // The W calls read up to the first null, so a path holding one would name a different, shorter
  // path.
  return !path.empty() && path.find(u'\0') == std::u16string::npos;
}

std::wstring ToWidePath(const std::u16string& path) {
  std::wstring wide(path.begin(), path.end());
  if (wide.size() < kLongPath || StartsWith(wide, L"\\\\?\\")) return wide;
  for (wchar_t& unit : wide) {
    if (unit == L'/') unit = L'\\';
  }
  const bool absolute = (wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\') ||
                        StartsWith(wide, L"\\\\");
  if (!absolute) wide = FullPath(wide);
  // Tested again because "//?/C:/a" takes this form only once its slashes are turned.
  if (StartsWith(wide, L"\\\\?\\")) return wide;
  // "\\server\share\a" becomes "\\?\UNC\server\share\a".
  if (StartsWith(wide, L"\\\\")) return L"\\\\?\\UNC\\" + wide.substr(2);
  if (wide.size() > 2 && wide[1] == L':') return L"\\\\?\\" + wide;
  // Left without the prefix when FullPath fails and hands back a relative path, since the prefix
  // needs a full one.
  return wide;
}

std::u16string::size_type LastComponentAt(const std::u16string& path) {
  const std::u16string::size_type separator = path.find_last_of(u"\\/");
  // A path ending in a separator gives its own size, so its last component is empty.
  return separator == std::u16string::npos ? 0 : separator + 1;
}

std::u16string FolderOf(const std::u16string& path) {
  const std::u16string::size_type at = LastComponentAt(path);
  if (at == 0) return u".";
  // "C:\" and "\" keep their separator: without it they name something else.
  if (at == 1 || (at == 3 && path[1] == u':')) return path.substr(0, at);
  // For "a\b\c.txt", at is 4 and the result is "a\b".
  return path.substr(0, at - 1);
}

int ErrnoFromWin32(uint32_t error) {
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CANNOT_MAKE:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      return ENOTSUP;
    default:
      // An unlisted code still reads as a failure, as only ERROR_SUCCESS gives 0.
      return EIO;
  }
}

// Call this straight after the failed call, before another Win32 call can replace the error.
int LastErrno() { return ErrnoFromWin32(::GetLastError()); }

}  // namespace win32
}  // namespace NrvPlatform
