// Character rules that more than one subsystem needs: which characters are
// white space (Trim, and every table that trims its keys) and which names stay
// inside their folder.
#ifndef RVRESOURCE_FILEOPS_NAME_RULES_H_
#define RVRESOURCE_FILEOPS_NAME_RULES_H_

#include <string_view>

namespace NrvFileOps {
namespace internal {

// True for the white space that CrvFileOperHelper::Trim removes. The set is
// fixed, so a key trims the same way whatever locale the host runs in.
constexpr bool IsWhiteSpace(char16_t c) {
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

}  // namespace internal
}  // namespace NrvFileOps

#endif  // RVRESOURCE_FILEOPS_NAME_RULES_H_
