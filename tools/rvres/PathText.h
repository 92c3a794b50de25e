// Paths between rvres's UTF-8 text and std::filesystem. On POSIX systems a
// path is its bytes; on Windows the narrow form of std::filesystem::path is
// the ANSI code page, which cannot hold every name, so the conversion goes
// through UTF-16 there. Header-only: every part of rvres, and its tests,
// use the same rule.
#ifndef RVRES_PATH_TEXT_H_
#define RVRES_PATH_TEXT_H_

#include <filesystem>
#include <string>
#include <system_error>

#include <rvResource/TextConversion.h>

namespace rvres {

inline std::filesystem::path PathFromUtf8(const std::string& text) {
#if defined(_WIN32)
  return std::filesystem::path(NrvCore::Utf8ToUtf16(text));
#else
  return std::filesystem::path(text);
#endif
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
#if defined(_WIN32)
  return NrvCore::Utf16ToUtf8(path.u16string());
#else
  return path.string();
#endif
}

// The path in UTF-8 with "/" between its names, on every platform.
inline std::string GenericUtf8FromPath(const std::filesystem::path& path) {
#if defined(_WIN32)
  return NrvCore::Utf16ToUtf8(path.generic_u16string());
#else
  return path.generic_string();
#endif
}

// The form of path to give the file system. Windows refuses a path from
// MAX_PATH (260) characters on, and a folder from 12 before, unless it is an
// absolute one with the "\\?\" prefix, which rvres then gives it, as the
// library gives its own paths: turned absolute and normal first, since under
// the prefix "/", "." and ".." are names like any other. Other paths, and
// every path elsewhere, stay as they are.
inline std::filesystem::path FileSystemPath(const std::filesystem::path& path) {
#if defined(_WIN32)
  constexpr size_t kLongFrom = 260 - 12;
  const std::wstring& text = path.native();
  if (text.rfind(L"\\\\?\\", 0) == 0) return path;
  std::error_code error;
  std::wstring full = std::filesystem::absolute(path, error).lexically_normal().native();
  if (error || full.size() < kLongFrom) return path;
  while (full.size() > 3 && full.back() == L'\\') full.pop_back();
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  if (full.size() > 2 && full[1] == L':') return L"\\\\?\\" + full;
  return path;
#else
  return path;
#endif
}

}  // namespace rvres

#endif  // RVRES_PATH_TEXT_H_
