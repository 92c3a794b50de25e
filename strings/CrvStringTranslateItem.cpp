#include "catalogue/RecordLayouts.h"
#include "rvResource/Archive.h"
#include "rvResource/Strings.h"

namespace NrvResource {

CrvStringTranslateItem::CrvStringTranslateItem(const std::u16string& source,
                                               const std::u16string& translation)
    : m_source(source), m_translation(translation) {}

void CrvStringTranslateItem::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    NrvCore::internal::WriteTranslationRecord(archive, m_source, m_translation);
    return;
  }
  NrvCore::internal::ReadTranslationRecord(archive, m_source, m_translation);
}

}  // namespace NrvResource
