#include "rvResource/Archive.h"
#include "rvResource/Strings.h"

namespace NrvResource {

CrvStringTranslateItem::CrvStringTranslateItem(const std::u16string& source,
                                               const std::u16string& translation)
    : m_source(source), m_translation(translation) {}

void CrvStringTranslateItem::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    archive.WriteInt32(1);
    archive.WriteString(m_source);
    archive.WriteString(m_translation);
    return;
  }
  if (archive.ReadInt32() == 0) return;
  m_source = archive.ReadString();
  m_translation = archive.ReadString();
}

}  // namespace NrvResource
