/*
 * Presents one source text and its translation, held in a TranslationTable, as an object. An item
 * built from texts, or by copying, owns a private table and deletes it; one made by a table
 * borrows it and must not outlive it. The source is the fixed part of a borrowed entry: assigning
 * or loading changes its translation alone, whereas an owner takes both texts by swapping in a new
 * table.
 */
#include "catalogue/RecordLayouts.h"
#include "rvResource/Archive.h"
#include "rvResource/Strings.h"
#include "strings/TranslationTable.h"

namespace NrvResource {

CrvStringTranslateItem::CrvStringTranslateItem(const std::u16string& source,
                                               const std::u16string& translation)
    : m_table(new internal::TranslationTable()), m_entry(0), m_ownsTable(true) {
  try {
    m_entry = m_table->Append(source, translation);
  } catch (...) {
    // The destructor will not run after this throw, so the table must be freed here.
    delete m_table;
    throw;
  }
}

// The copy owns its table even when other borrows one, so it outlives the table it came from.
CrvStringTranslateItem::CrvStringTranslateItem(const CrvStringTranslateItem& other)
    : CrvStringTranslateItem(std::u16string(other.m_table->Source(other.m_entry)),
                             std::u16string(other.m_table->Translation(other.m_entry))) {}

CrvStringTranslateItem::CrvStringTranslateItem(internal::TranslationTable* table,
                                               uint32_t entry) noexcept
    : m_table(table), m_entry(entry), m_ownsTable(false) {}

CrvStringTranslateItem& CrvStringTranslateItem::operator=(
    const CrvStringTranslateItem& other) {
  if (this == &other) return *this;
  if (m_ownsTable) {
    CrvStringTranslateItem copy(other);
    std::swap(m_table, copy.m_table);
    std::swap(m_entry, copy.m_entry);
    return *this;
  }
  // The source of other is ignored, even when it differs from this entry's.
  m_table->SetTranslation(m_entry, other.m_table->Translation(other.m_entry));
  return *this;
}

CrvStringTranslateItem::~CrvStringTranslateItem() {
  if (m_ownsTable) delete m_table;
}

const std::u16string& CrvStringTranslateItem::GetSource() const {
  return m_table->TextsOf(m_entry).source;
}

const std::u16string& CrvStringTranslateItem::GetTranslation() const {
  return m_table->TextsOf(m_entry).translation;
}

void CrvStringTranslateItem::SetTranslationText(const std::u16string& translation) {
  m_table->SetTranslation(m_entry, translation);
}

void CrvStringTranslateItem::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    NrvCore::internal::WriteTranslationRecord(archive, m_table->Source(m_entry),
                                              m_table->Translation(m_entry));
    return;
  }
  std::u16string source(m_table->Source(m_entry));
  std::u16string translation(m_table->Translation(m_entry));
  // The read fills local strings, so a failed one leaves the item unchanged.
  if (!NrvCore::internal::ReadTranslationRecord(archive, source, translation)) return;
  if (m_ownsTable) {
    CrvStringTranslateItem read(source, translation);
    std::swap(m_table, read.m_table);
    std::swap(m_entry, read.m_entry);
    // Both texts came in with the new table, so nothing is left to set.
    return;
  }
  m_table->SetTranslation(m_entry, translation);
}

}  // namespace NrvResource
