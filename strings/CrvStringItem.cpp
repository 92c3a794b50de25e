#include "catalogue/RecordLayouts.h"
#include "rvResource/Archive.h"
#include "rvResource/Strings.h"

CrvStringItem::CrvStringItem(const std::u16string& text, int32_t fixed)
    : m_text(text), m_referenceCount(1), m_fixed(fixed) {}

void CrvStringItem::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    NrvCore::internal::WriteStringEntryRecord(archive, m_text, m_referenceCount, m_fixed);
    return;
  }
  NrvCore::internal::ReadStringEntryRecord(archive, m_text, m_referenceCount, m_fixed);
}
