/*
 * Presents one entry of a string table as an object. The text, use count and fixed flag sit in a
 * StringTableEntries; the item holds just a table pointer and an entry number. An item built from
 * a text, or by copying, owns a private table, while one made by a table borrows it and must not
 * outlive it. Assigning to or loading an owner swaps in a new table; a borrower keeps its text and
 * takes over the numbers.
 */
#include <string>
#include <utility>

#include "catalogue/RecordLayouts.h"
#include "rvResource/Archive.h"
#include "rvResource/Strings.h"
#include "strings/StringTableEntries.h"

using NrvResource::internal::StringTableEntries;

CrvStringItem::CrvStringItem(const std::u16string& text, int32_t fixed)
    : m_table(new StringTableEntries()), m_entry(0), m_ownsTable(true) {
  try {
    m_entry = m_table->Append(text, 1, fixed);
  } catch (...) {
    // No destructor runs for an object whose constructor throws, so the table is freed here.
    delete m_table;
    throw;
  }
}

CrvStringItem::CrvStringItem(const CrvStringItem& other)
    : CrvStringItem(std::u16string(other.m_table->Text(other.m_entry)),
                    other.GetFixed()) {
  m_table->ReferenceCount(m_entry) = other.GetReferenceCount();
}

CrvStringItem::CrvStringItem(StringTableEntries* table, uint32_t entry) noexcept
    : m_table(table), m_entry(entry), m_ownsTable(false) {}

CrvStringItem& CrvStringItem::operator=(const CrvStringItem& other) {
  if (this == &other) return *this;
  if (m_ownsTable) {
    // If copying throws, this item is unchanged; after the swaps the old table is deleted with
    // copy.
    CrvStringItem copy(other);
    std::swap(m_table, copy.m_table);
    std::swap(m_entry, copy.m_entry);
    return *this;
  }
  m_table->ReferenceCount(m_entry) = other.GetReferenceCount();
  m_table->Fixed(m_entry) = other.GetFixed();
  return *this;
}

CrvStringItem::~CrvStringItem() {
  if (m_ownsTable) delete m_table;
}

const std::u16string& CrvStringItem::GetText() const { return m_table->TextOf(m_entry); }

int32_t CrvStringItem::GetReferenceCount() const {
  return m_table->ReferenceCount(m_entry);
}

int32_t CrvStringItem::IncrementReferenceCount() {
  // Returns the count before this use: at 3 it returns 3 and stores 4.
  return m_table->ReferenceCount(m_entry)++;
}

void CrvStringItem::ResetReferenceCount() { m_table->ReferenceCount(m_entry) = 0; }

int32_t CrvStringItem::GetFixed() const { return m_table->Fixed(m_entry); }

void CrvStringItem::SetFixed(int32_t fixed) { m_table->Fixed(m_entry) = fixed; }

void CrvStringItem::Serialize(NrvCore::CrvArchive& archive) {
  if (archive.IsStoring()) {
    NrvCore::internal::WriteStringEntryRecord(archive, m_table->Text(m_entry),
                                              GetReferenceCount(), GetFixed());
    return;
  }
  std::u16string text(m_table->Text(m_entry));
  int32_t referenceCount = GetReferenceCount();
  int32_t fixed = GetFixed();
  if (!NrvCore::internal::ReadStringEntryRecord(archive, text, referenceCount, fixed))
    return;
  if (m_ownsTable) {
    CrvStringItem read(text, fixed);
    std::swap(m_table, read.m_table);
    std::swap(m_entry, read.m_entry);
  }
  // For an owner this is already the new table, whose count the constructor set to 1.
  m_table->ReferenceCount(m_entry) = referenceCount;
  m_table->Fixed(m_entry) = fixed;
}
