// StringTableEntries: the entries of the string table in compact form.
//
// Every host opens the string table, and a big project holds some 100,000
// texts in it. The texts are kept as a dictionary keeps its entries (a
// TranslationTable with empty translations: one buffer, an index built as
// entries are appended, numbers that stay with their entries), and each
// entry's reference count and fixed flag sit beside it in a plain array.
//
// An entry gets a CrvStringItem only when a caller asks for it
// (Materialise): a small view of the entry made in blocks this object
// owns, which lives until the entry is removed or the entries cleared. The
// text string the view hands out is made on its first call.
//
// A table read from its file, whose texts come in text order, numbers its
// entries in that order: while that holds, At finds an entry without
// reading the order at all.
//
// An entry may be hidden: it keeps its number, item and counts, but Find
// and the ordered walks pass it by, until it is shown again or removed.
// The string table hides the entries of a removal while the removal's
// commit runs, so that a failed commit gives back the very same items.
//
// Not thread-safe.
#ifndef RVRESOURCE_STRINGS_STRING_TABLE_ENTRIES_H_
#define RVRESOURCE_STRINGS_STRING_TABLE_ENTRIES_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rvResource/Strings.h"
#include "strings/ItemBlocks.h"
#include "strings/TranslationTable.h"

namespace NrvResource {
namespace internal {

class StringTableEntries {
 public:
  using Ref = TranslationTable::Ref;
  static constexpr Ref kNone = TranslationTable::kNone;

  StringTableEntries() = default;
  StringTableEntries(const StringTableEntries&) = delete;
  StringTableEntries& operator=(const StringTableEntries&) = delete;

  // The number of entries not hidden.
  size_t Size() const { return m_texts.Size() - m_hidden.size(); }
  // Returns true iff a lookup does no index work first.
  bool ReadyForLookups() const { return m_texts.ReadyForLookups(); }
  // Removes every entry and item and gives the memory back.
  void Clear();
  // As TranslationTable::Reserve. Throws std::bad_alloc.
  void Reserve(uint64_t units, uint64_t entries);

  // Adds an entry. REQUIRES: no entry has that text, unless FinishLoad
  // follows the appends. Throws std::bad_alloc.
  Ref Append(std::u16string_view text, int32_t referenceCount, int32_t fixed);
  // As TranslationTable::FinishLoad: the first entry of each text stays.
  void FinishLoad();

  // The entry with exactly that text and not hidden, or kNone.
  Ref Find(std::u16string_view text) const;
  // A view into the buffer, valid until the next change of the entries.
  std::u16string_view Text(Ref ref) const { return m_texts.Source(ref); }
  int32_t& ReferenceCount(Ref ref) { return m_counts[ref].referenceCount; }
  int32_t& Fixed(Ref ref) { return m_counts[ref].fixed; }
  // The entry's item, made on the first call. Throws std::bad_alloc.
  CrvStringItem* Materialise(Ref ref);
  // The entry's text as a string, made on the first call and kept (at the
  // same place) until the entry is removed. Throws std::bad_alloc.
  const std::u16string& TextOf(Ref ref) { return m_texts.TextsOf(ref).source; }
  // Removes the entry with its item. REQUIRES: the entry is not hidden.
  void Remove(Ref ref);
  // Hides the entries of refs (sorted) instead of those hidden before.
  // Allocates nothing, so that a change can hide them after its failures.
  void Hide(std::vector<Ref>&& refs) noexcept;
  void ShowAll() noexcept;

  // The entry at index in text order among those not hidden, or kNone.
  // REQUIRES: no entry is hidden.
  Ref At(size_t index);
  // fn(Ref) for every entry not hidden, in text order.
  template <class Fn>
  void ForEachInOrder(Fn fn) {
    m_texts.ForEachInOrder([&](Ref ref) {
      if (!IsHidden(ref)) fn(ref);
    });
  }

 private:
  struct Counts {
    int32_t referenceCount = 0;
    int32_t fixed = 0;
  };

  bool IsHidden(Ref ref) const {
    return !m_hidden.empty() && std::binary_search(m_hidden.begin(), m_hidden.end(), ref);
  }

  TranslationTable m_texts;
  std::vector<Counts> m_counts;  // by entry number
  // Entries are hidden only while a removal commits, so a list of their
  // own, sorted, costs nothing the rest of the time.
  std::vector<Ref> m_hidden;
  // Every entry's number is its place in text order: appended in order,
  // each with a new number, none removed.
  bool m_numbersInOrder = true;
  ItemBlocks<CrvStringItem> m_items;
};

}  // namespace internal
}  // namespace NrvResource

#endif  // RVRESOURCE_STRINGS_STRING_TABLE_ENTRIES_H_
