// Paths between rvres's UTF-8 text and std::filesystem. On POSIX systems a
// path is its bytes; on Windows the narrow form of std::filesystem::path is
// the ANSI code page, which cannot hold every name, so the conversion goes
// through UTF-16 there. Header-only: every part of rvres, and its tests,
// use the same rule.
#ifndef RVRES_PATH_TEXT_H_
#define RVRES_PATH_TEXT_H_

#include <filesystem>
#include <string>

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

}  // namespace rvres

#endif  // RVRES_PATH_TEXT_H_
