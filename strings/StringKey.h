// The key form of a text of the string table and its dictionaries: the text
// up to its first U+0000, with white space trimmed from both ends.
#ifndef RVRESOURCE_STRINGS_STRING_KEY_H_
#define RVRESOURCE_STRINGS_STRING_KEY_H_

#include <string>
#include <string_view>

#include "fileops/NameRules.h"

#include "rvResource/FileOperHelper.h"

namespace NrvResource {
namespace internal {

// The text up to its first U+0000; texts never hold one.
inline std::u16string UpToFirstNull(const std::u16string& text) {
  return text.substr(0, text.find(u'\0'));
}

inline std::u16string StringKey(const std::u16string& text) {
  std::u16string key = UpToFirstNull(text);
  CrvFileOperHelper::Trim(key);
  return key;
}

// StringKey without copying: a view into text.
inline std::u16string_view StringKeyView(const std::u16string& text) {
  std::u16string_view view(text);
  view = view.substr(0, view.find(u'\0'));
  return NrvFileOps::internal::TrimmedView(view);
}

}  // namespace internal
}  // namespace NrvResource

#endif  // RVRESOURCE_STRINGS_STRING_KEY_H_
