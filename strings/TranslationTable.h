// TranslationTable: the entries of one string dictionary in compact form.
//
// A dictionary of a big project holds some 100,000 translations and is
// asked for them while screens are drawn. Every entry is one record in a
// single text buffer: a small header, the source and the translation side
// by side, so that a lookup reads one index slot and then one place in
// memory, and a loaded entry costs a few bytes beyond its text.
//
// An entry gets a CrvStringTranslateItem only when a caller asks for it
// (Materialise). From then on the item holds the entry's translation (its
// owner may change it through the item) and lives until the entry is
// removed or the table cleared.
//
// Order: ForEachInOrder visits the entries in their sources' UTF-16 code
// unit order; entries appended out of order are sorted on the next ordered
// walk. Sources are unique, except between the appends of a load and its
// FinishLoad, which keeps the first entry of each source.
//
// Example:
//
//   TranslationTable table;
//   table.Append(u"Pump on", u"Pumpe an");
//   table.FinishLoad();
//   TranslationTable::Ref ref = table.Find(u"Pump on");
//   std::u16string_view shown = table.Translation(ref);  // u"Pumpe an"
#ifndef RVRESOURCE_STRINGS_TRANSLATION_TABLE_H_
#define RVRESOURCE_STRINGS_TRANSLATION_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "catalogue/OpenAddressingIndex.h"
#include "rvResource/Strings.h"

namespace NrvResource {
namespace internal {

class TranslationTable {
 public:
  using Item = CrvStringTranslateItem;
  // An entry: the offset of its record. Valid until the entry is removed,
  // the table cleared or, after any Remove, compacted.
  using Ref = uint32_t;
  static constexpr Ref kNone = UINT32_MAX;

  TranslationTable() = default;
  TranslationTable(const TranslationTable&) = delete;
  TranslationTable& operator=(const TranslationTable&) = delete;

  size_t Size() const { return m_liveCount; }
  // Removes every entry and item and gives the memory back.
  void Clear();
  // Room for units more code units of records and for entries more
  // entries, e.g. as estimated from the size of a file about to be read.
  void Reserve(uint64_t units, uint64_t entries);

  // Adds an entry with a copy of source and translation. REQUIRES: no entry
  // has that source, unless FinishLoad follows the appends. Throws
  // std::bad_alloc when memory or the table's 2^32 code units run out.
  Ref Append(std::u16string_view source, std::u16string_view translation);
  // Sorts the appended entries if needed and drops every entry whose source
  // an earlier-appended entry has.
  void FinishLoad();

  // The entry with exactly that source, or kNone.
  Ref Find(std::u16string_view source) const;
  std::u16string_view Source(Ref ref) const;
  // The item's translation once there is an item.
  std::u16string_view Translation(Ref ref) const;
  // The entry's item, made on the first call.
  Item* Materialise(Ref ref);
  // Removes the entry and its item.
  void Remove(Ref ref);

  // fn(Ref) for every entry in source order.
  template <class Fn>
  void ForEachInOrder(Fn fn) {
    Tidy();
    for (Ref ref : m_order) fn(ref);
  }

 private:
  // The record: flags, then the two sizes as 32-bit numbers, then the texts.
  static constexpr size_t kHeaderUnits = 5;
  static constexpr char16_t kMaterialised = 1;
  static constexpr char16_t kRemoved = 2;

  // What an index slot holds beside the source's hash.
  struct IndexEntry {
    Ref ref = kNone;  // kNone: an empty slot
    bool Empty() const { return ref == kNone; }
  };

  char16_t Flags(Ref ref) const { return m_text[ref]; }
  uint32_t SizeAt(size_t unit) const;
  uint32_t SourceSize(Ref ref) const { return SizeAt(ref + 1); }
  uint32_t TranslationSize(Ref ref) const { return SizeAt(ref + 3); }
  size_t RecordUnits(Ref ref) const {
    return kHeaderUnits + size_t{SourceSize(ref)} + TranslationSize(ref);
  }
  static uint32_t Hash(std::u16string_view source);

  // Drops removed entries from the order and sorts it where needed.
  void Tidy();
  // Remove without compaction, which would rewrite the order under a walk.
  void Drop(Ref ref);
  void CompactIfWasteful();
  // Rewrites the buffer without removed records.
  void Compact();

  void BuildIndex() const;

  std::u16string m_text;     // the records, one after another
  std::vector<Ref> m_order;  // every record, removed ones until Tidy
  bool m_ordered = true;     // m_order is in source order
  size_t m_liveCount = 0;
  size_t m_removedUnits = 0;
  std::unordered_map<Ref, std::unique_ptr<Item>> m_items;

  // Sources by hash, eight bytes a slot; built on the first lookup after a
  // load, so that loading costs no index work.
  mutable NrvCore::internal::OpenAddressingIndex<IndexEntry, uint32_t> m_index;
};

}  // namespace internal
}  // namespace NrvResource

#endif  // RVRESOURCE_STRINGS_TRANSLATION_TABLE_H_
