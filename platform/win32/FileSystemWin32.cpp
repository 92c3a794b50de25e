// The files-and-folders part of the platform layer on Windows, with the wide
// Win32 calls. A link (any reparse point) counts as the link itself where the
// POSIX twin uses lstat, and as what it leads to where that uses stat.
#include "platform/win32/FileSystemWin32.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/WildcardMatch.h"
#include "platform/win32/WidePath.h"

namespace NrvPlatform {
namespace win32 {
namespace {

template <typename Body>
bool NoThrow(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return false;
  }
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// 100-nanosecond steps from 1601 to 1970.
constexpr int64_t kEpochOffset = 116444736000000000LL;

// The attributes of the entry itself (a link is not followed).
bool EntryAttributes(const std::u16string& path, DWORD* attributes) {
  if (!IsUsablePath(path)) return false;
  *attributes = ::GetFileAttributesW(ToWidePath(path).c_str());
  return *attributes != INVALID_FILE_ATTRIBUTES;
}

// The same text with every letter in upper case, as a case-insensitive file
// system compares names.
std::u16string Folded(std::u16string_view text) {
  std::u16string folded(text);
  if (folded.empty()) return folded;
  const int size = static_cast<int>(folded.size());
  std::wstring out(folded.size(), L'\0');
  if (::LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE,
                     reinterpret_cast<const wchar_t*>(folded.c_str()), size, out.data(),
                     size) == size) {
    folded.assign(out.begin(), out.end());
  }
  return folded;
}

}  // namespace

int64_t EpochNanoseconds(uint32_t low, uint32_t high) {
  const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
  return (ticks - kEpochOffset) * 100;
}

bool GetFileStatus(const std::u16string& path, FileStatus* status) {
  return NoThrow([&] {
    if (!IsUsablePath(path)) return false;
    // Opened, not asked by name, so that a link gives what it leads to.
    const HANDLE file =
        ::CreateFileW(ToWidePath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = ::GetFileInformationByHandle(file, &info) != 0;
    const DWORD type = ::GetFileType(file);
    ::CloseHandle(file);
    if (!known) return false;
    if (status != nullptr) {
      const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      status->size =
          (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
      status->modificationSeconds =
          EpochNanoseconds(info.ftLastWriteTime.dwLowDateTime,
                           info.ftLastWriteTime.dwHighDateTime) /
          1000000000;
      status->isDirectory = folder;
      status->isRegularFile = !folder && type == FILE_TYPE_DISK;
    }
    return true;
  });
}

bool PathExists(const std::u16string& path) {
  return NoThrow([&] {
    DWORD attributes = 0;
    return EntryAttributes(path, &attributes);
  });
}

// Windows' own wildcard rules (FindFirstFileW) are not the library's: under
// them "*.htm" finds "logo.html". So the folder is listed in full and each
// name matched by the library's rule, case folded.
bool MatchesAnyEntry(const std::u16string& pattern) {
  return NoThrow([&] {
    if (!IsUsablePath(pattern)) return false;
    const std::u16string::size_type at = LastComponentAt(pattern);
    const std::u16string name = Folded(std::u16string_view(pattern).substr(at));
    if (name.empty()) return false;
    std::u16string folder = pattern.substr(0, at);
    folder += u'*';
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileExW(ToWidePath(folder).c_str(), FindExInfoBasic,
                                             &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    do {
      const std::u16string entryName(reinterpret_cast<const char16_t*>(entry.cFileName));
      if (entryName == u"." || entryName == u"..") continue;
      found = internal::WildcardMatch(name, Folded(entryName));
    } while (!found && ::FindNextFileW(search, &entry) != 0);
    ::FindClose(search);
    return found;
  });
}

bool MakeDirectory(const std::u16string& path) {
  return NoThrow([&] {
    if (!IsUsablePath(path)) return false;
    return ::CreateDirectoryW(ToWidePath(path).c_str(), nullptr) != 0;
  });
}

// CopyFileExW keeps the write time and the attributes; CopyFile2 is not
// used, since some systems that run Windows programs lack it.
bool CopyFileExclusive(const std::u16string& source, const std::u16string& target) {
  return NoThrow([&] {
    if (!IsUsablePath(source) || !IsUsablePath(target)) return false;
    FileStatus status;
    if (!win32::GetFileStatus(source, &status) || !status.isRegularFile) return false;
    const std::wstring nativeTarget = ToWidePath(target);
    if (::CopyFileExW(ToWidePath(source).c_str(), nativeTarget.c_str(), nullptr, nullptr,
                      nullptr, COPY_FILE_FAIL_IF_EXISTS) != 0) {
      return true;
    }
    const DWORD error = ::GetLastError();
    // Any other failure came after the target was made by this copy.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      ::DeleteFileW(nativeTarget.c_str());
    }
    return false;
  });
}

// Links are not followed: a link has no read-only attribute that matters,
// and what it leads to may lie outside the folders the library looks after.
bool IsReadOnly(const std::u16string& path) {
  return NoThrow([&] {
    DWORD attributes = 0;
    if (!EntryAttributes(path, &attributes)) return false;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  });
}

bool MakeWritable(const std::u16string& path) {
  return NoThrow([&] {
    DWORD attributes = 0;
    if (!EntryAttributes(path, &attributes)) return false;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
    attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileAttributesW(ToWidePath(path).c_str(), attributes) != 0;
  });
}

bool RemoveFile(const std::u16string& path) {
  return NoThrow([&] {
    DWORD attributes = 0;
    if (!EntryAttributes(path, &attributes)) return false;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
    return ::DeleteFileW(ToWidePath(path).c_str()) != 0;
  });
}

// MoveFileExW without MOVEFILE_REPLACE_EXISTING refuses an existing target,
// files and folders alike, but lets a name change only in case: that name
// counts as taken, as it does for a new file.
bool RenameNoReplace(const std::u16string& oldPath, const std::u16string& newPath) {
  return NoThrow([&] {
    DWORD attributes = 0;
    if (!IsUsablePath(oldPath) || !IsUsablePath(newPath)) return false;
    if (EntryAttributes(newPath, &attributes)) return false;
    return ::MoveFileExW(ToWidePath(oldPath).c_str(), ToWidePath(newPath).c_str(),
                         MOVEFILE_WRITE_THROUGH) != 0;
  });
}

}  // namespace win32
}  // namespace NrvPlatform
