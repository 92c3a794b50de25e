/*
 * Helpers for catalogues of named records. Two searches append 1, 2, 3 and so on until a name is
 * free, one asking the caller's isTaken, the other the disk. A walk over the project's languages
 * lets its visitor stop early.
 */
#include "core/RecordCatalogue.h"

#include <cstdint>

#include "core/Paths.h"

namespace NrvCore {
namespace internal {

std::u16string Trimmed(const std::u16string& text) {
  std::u16string copy = text;
  CrvFileOperHelper::Trim(copy);
  return copy;
}

std::optional<std::u16string> MakeUniqueName(
    const std::u16string& base,
    const std::function<bool(const std::u16string&)>& isTaken) {
  // Stopping below INT32_MAX keeps ++k from overflowing.
  for (int32_t k = 1; k < INT32_MAX; ++k) {
    const std::u16string candidate = base + DecimalText(k);
    // An invalid candidate ends the search; with logo1 taken and logo2 valid and free, the result
    // is logo2.
    if (CrvFileOperHelper::IsResNameValid(candidate) == 0) return std::nullopt;
    if (!isTaken(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::u16string> MakeUniqueFileName(
    const std::u16string& folder, const std::u16string& fileName,
    const std::function<bool(const std::u16string&)>& isValid) {
  // Only the last dot splits the name, so a.tar.gz gives a.tar1.gz; without a dot the number goes
  // at the end.
  const std::u16string::size_type dot = fileName.rfind(u'.');
  const std::u16string stem =
      dot == std::u16string::npos ? fileName : fileName.substr(0, dot);
  const std::u16string extension =
      dot == std::u16string::npos ? std::u16string() : fileName.substr(dot);
  for (int32_t k = 1; k < INT32_MAX; ++k) {
    const std::u16string candidate = stem + DecimalText(k) + extension;
    if (!isValid(candidate)) return std::nullopt;
    if (CrvFileOperHelper::FileDirCheck(JoinPath(folder, candidate)) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

bool ForEachProjectLanguage(
    NrvResource::IrvResourceApplication* application,
    const std::function<bool(NrvResource::IrvLanguage*)>& visit) {
  NrvResource::IrvLanguageManager* languages = application->GetLanguageManager();
  // No language manager counts as a finished walk; false means only that visit stopped it.
  if (languages == nullptr) return true;
  for (int32_t i = 0; i < languages->GetCount(); ++i) {
    if (!visit(languages->GetAt(i))) return false;
  }
  return true;
}

}  // namespace internal
}  // namespace NrvCore
