// The native form of the library's paths on Windows, and the errno values
// that the platform layer reports for Win32 error codes.
//
// The library's UTF-16 text passes to the wide (W) calls unchanged, as
// wchar_t; a path too long for the classic limit gets the "\\?\" prefix
// (with "/" turned into "\" first, since the prefix turns off that
// translation). Nothing here includes <windows.h>.
#ifndef RVRESOURCE_PLATFORM_WIN32_WIDE_PATH_H_
#define RVRESOURCE_PLATFORM_WIN32_WIDE_PATH_H_

#include <cstdint>
#include <string>

namespace NrvPlatform {
namespace win32 {

// False for an empty path and for one holding U+0000, which no call takes.
bool IsUsablePath(const std::u16string& path);
// The path as the W calls take it. May throw std::bad_alloc.
std::wstring ToWidePath(const std::u16string& path);
// The folder part of a path ("." when it has none); either separator counts.
std::u16string FolderOf(const std::u16string& path);
// Where the last component of path begins (after the last "\" or "/").
std::u16string::size_type LastComponentAt(const std::u16string& path);

// The errno value that stands for a Win32 error code (GetLastError()).
int ErrnoFromWin32(uint32_t error);
// The errno value of the calling thread's last Win32 error.
int LastErrno();

}  // namespace win32
}  // namespace NrvPlatform

#endif  // RVRESOURCE_PLATFORM_WIN32_WIDE_PATH_H_
