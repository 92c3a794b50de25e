// Name rules that more than one subsystem needs, and rvres and the fuzzers
// with them: which characters are white space (Trim, and every table that
// trims its keys), which names stay inside their folder, and which Genius
// group names name a folder. Header-only, so that a tool linking only the
// shared library applies the very same rules; every function is pure and
// safe from any thread.
#ifndef RVRESOURCE_FILEOPS_NAME_RULES_H_
#define RVRESOURCE_FILEOPS_NAME_RULES_H_

#include <string>
#include <string_view>

#include "rvResource/FileOperHelper.h"

namespace NrvCore {
namespace internal {

// True for the white space that CrvFileOperHelper::Trim removes. The set is
// fixed, so a key trims the same way whatever locale the host runs in.
constexpr bool IsWhiteSpace(char16_t c) {
  // Most characters of a name or text lie between the space and U+0085:
  // they are told apart with one test, since keys are trimmed at every lookup.
  if (c > 0x0020 && c < 0x0085) return false;
  return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// True when name, joined to a folder, names an entry of that folder: it is
// not empty, not "." or "..", and holds no '/', '\\' or U+0000.
constexpr bool NamesEntryInFolder(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (const char16_t c : name) {
    if (c == u'/' || c == u'\\' || c == u'\0') return false;
  }
  return true;
}

// text without the white space at both ends, as CrvFileOperHelper::Trim
// leaves it, but without copying.
constexpr std::u16string_view TrimmedView(std::u16string_view text) {
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  return text;
}

// The trimmed Genius group name, or empty when it cannot name a folder inside
// the Genius folder (no valid resource name, or "." or "..").
inline std::u16string GeniusFolderName(const std::u16string& geniusName) {
  std::u16string name = geniusName;
  CrvFileOperHelper::Trim(name);
  if (CrvFileOperHelper::IsResNameValid(name) == 0 || name == u"." || name == u"..") {
    return {};
  }
  return name;
}

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_FILEOPS_NAME_RULES_H_
