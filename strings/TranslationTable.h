// TranslationTable: the entries of one string dictionary in compact form.
//
// A dictionary of a big project holds some 100,000 translations and is
// asked for them while screens are drawn. Every entry is one record in a
// single text buffer: a small header, the source and the translation side
// by side. An index slot holds the hash and the record's place, so that a
// lookup (LookUp) reads one slot and then one place in memory, and an
// entry costs a few bytes beyond its text. The buffer is the only copy of
// the texts, whatever callers ask for.
//
// An entry is known by its number (Ref), which stays the same until the
// entry is removed or the table cleared; records move when the buffer is
// rewritten, numbers do not. The index is kept in step with every append,
// a load's included (the last few of a load's once FinishLoad comes), so
// that the first lookup finds it ready. A reload writes into the memory the
// table already has (ClearForReload), so that its pages are not given back
// and faulted in again.
//
// An entry gets a CrvStringTranslateItem only when a caller asks for it
// (Materialise): a small view made in a block of items the table owns,
// which lives until the entry is removed or the table cleared. The view
// reads and changes the entry through the table. The std::u16string copies
// its getters hand out are made on their first call and kept with the
// entry (TextsOf).
//
// Order: ForEachInOrder visits the entries in their sources' UTF-16 code
// unit order; entries appended out of order are sorted on the next ordered
// walk. Sources are unique, except between the appends of a load and its
// FinishLoad, which keeps the first entry of each source.
//
// Not thread-safe.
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
#include "catalogue/TextKey.h"
#include "rvResource/Strings.h"
#include "strings/ItemBlocks.h"

namespace NrvResource {
namespace internal {

// What a load of count records from the bytesLeft bytes after the count
// reserves: about a code unit per byte and an entry (index slots included)
// per 16 bytes, since a record of real texts takes more. Neither the count
// nor the size of a damaged or sparse file is to be trusted, so the
// reservation stops at what a big real catalogue needs; a bigger file grows
// the table as its records arrive.
struct LoadReservation {
  uint64_t units;
  uint64_t entries;
};
LoadReservation ReservationForLoad(uint64_t bytesLeft, int32_t count);

class TranslationTable {
 public:
  using Item = CrvStringTranslateItem;
  // An entry's number; valid until the entry is removed or the table cleared.
  using Ref = uint32_t;
  static constexpr Ref kNone = UINT32_MAX;

  // The std::u16string copies of an entry's texts that its item hands out.
  struct Texts {
    std::u16string source;
    std::u16string translation;
  };

  TranslationTable() = default;
  ~TranslationTable();
  TranslationTable(const TranslationTable&) = delete;
  TranslationTable& operator=(const TranslationTable&) = delete;

  size_t Size() const { return m_liveCount; }
  // Returns true iff a lookup finds the index built and does no index work
  // (so after every load and append, unless memory ran out on the way).
  bool ReadyForLookups() const { return m_index.Built() && m_pending.Empty(); }
  // Removes every entry and item and gives the memory back.
  void Clear();
  // Removes every entry and item as Clear does, but keeps the buffers and
  // the index slots for a load that follows, so that a reload writes into
  // memory that is already there. FinishLoad gives back what the load
  // leaves unused; Clear gives back all of it.
  void ClearForReload();
  // Room for units more code units of texts and for entries more entries,
  // index slots included, e.g. as estimated from the size of a file about
  // to be read. Throws std::bad_alloc.
  void Reserve(uint64_t units, uint64_t entries);

  // Adds an entry with a copy of source and translation. REQUIRES: no entry
  // has that source, unless FinishLoad follows the appends. Throws
  // std::bad_alloc when memory or the table's 2^32 code units run out.
  Ref Append(std::u16string_view source, std::u16string_view translation);
  // The appends of a load of count records from the bytesLeft bytes of a
  // file that follow the count: reserves as ReservationForLoad tells, then
  // grows the buffer in step with the part of the file read so far, so
  // that a big file costs few copies and a damaged count or size no
  // memory ahead of its data. Throws std::bad_alloc.
  void BeginLoad(uint64_t bytesLeft, int32_t count);
  // Append for a load, bytesLeft bytes of the file still unread. Index
  // slots are filled a few entries behind, their memory fetched ahead.
  // REQUIRES: BeginLoad first, and FinishLoad after the last append before
  // any other call. Throws std::bad_alloc, as Append.
  Ref AppendLoaded(std::u16string_view source, std::u16string_view translation,
                   uint64_t bytesLeft);
  // AppendLoaded for texts taken straight from the bytes of a file:
  // sourceCount and translationCount little-endian UTF-16 units at source
  // and translation, which may lie at any address. REQUIRES and throws as
  // AppendLoaded.
  Ref AppendLoadedUnits(const uint8_t* source, size_t sourceCount,
                        const uint8_t* translation, size_t translationCount,
                        uint64_t bytesLeft);
  // Sorts the appended entries if needed, drops every entry whose source
  // an earlier-appended entry has, and gives back the memory that a reload
  // kept beyond what the table now needs.
  void FinishLoad();

  // One more than the highest number an entry has had since the table was
  // last cleared.
  size_t NumberLimit() const { return m_offsets.size(); }
  // Returns true iff the entries were appended in source order since the
  // order was last sorted.
  bool AppendedInOrder() const { return m_ordered; }

  // The entry with exactly that source, or kNone.
  Ref Find(std::u16string_view source) const {
    const IndexEntry entry = FindEntry(source);
    return entry.Empty() ? kNone : WordAt(m_text, entry.offset);
  }
  // Sets translation to a view of the translation of the entry with exactly
  // that source (valid until the next change) and returns true; false when
  // there is none. A screen's lookups take this way, inline.
  bool LookUp(std::u16string_view source, std::u16string_view& translation) const {
    const IndexEntry entry = FindEntry(source);
    if (entry.Empty()) return false;
    translation = TranslationAt(entry.offset);
    return true;
  }
  // Views into the buffer, valid until the next change of the table.
  std::u16string_view Source(Ref ref) const;
  std::u16string_view Translation(Ref ref) const;
  // Replaces the entry's translation. Throws std::bad_alloc; the entry is
  // unchanged then.
  void SetTranslation(Ref ref, std::u16string_view translation);
  // The entry's item, made on the first call. Throws std::bad_alloc.
  Item* Materialise(Ref ref);
  // The entry's texts as strings, made on the first call and kept (at the
  // same place) until the entry is removed or the table cleared. Throws
  // std::bad_alloc.
  const Texts& TextsOf(Ref ref);
  // Removes the entry with its item and texts.
  void Remove(Ref ref);

  // The entry at index in source order, or kNone past the end.
  Ref InOrder(size_t index) {
    Tidy();
    return index < m_order.size() ? m_order[index] : kNone;
  }
  // fn(Ref) for every entry in source order.
  template <class Fn>
  void ForEachInOrder(Fn fn) {
    Tidy();
    for (Ref ref : m_order) fn(ref);
  }

 private:
  // The record: the entry's number, the source's and the translation's
  // sizes, each as a 32-bit number, then the two texts. The number leads
  // from an index slot, which holds the record's offset, back to the entry.
  static constexpr size_t kHeaderUnits = 6;
  // What m_offsets holds for a number that has no record: removed but still
  // in m_order, and free for a new entry.
  static constexpr uint32_t kRemoved = UINT32_MAX;
  static constexpr uint32_t kFree = UINT32_MAX - 1;
  static constexpr uint32_t kMaxUnits = UINT32_MAX - 2;

  // What an index slot holds beside the source's hash: the record's offset.
  struct IndexEntry {
    uint32_t offset = kNone;  // kNone: an empty slot
    bool Empty() const { return offset == kNone; }
  };

  static uint32_t WordAt(const std::vector<char16_t>& text, size_t unit) {
    return static_cast<uint32_t>(text[unit]) |
           (static_cast<uint32_t>(text[unit + 1]) << 16);
  }
  uint32_t Offset(Ref ref) const { return m_offsets[ref]; }
  uint32_t SourceSizeAt(uint32_t offset) const { return WordAt(m_text, offset + 2); }
  uint32_t TranslationSizeAt(uint32_t offset) const { return WordAt(m_text, offset + 4); }
  std::u16string_view SourceAt(uint32_t offset) const {
    return std::u16string_view(m_text.data() + offset + kHeaderUnits,
                               SourceSizeAt(offset));
  }
  std::u16string_view TranslationAt(uint32_t offset) const {
    return std::u16string_view(
        m_text.data() + offset + kHeaderUnits + SourceSizeAt(offset),
        TranslationSizeAt(offset));
  }
  uint32_t SourceSize(Ref ref) const { return SourceSizeAt(Offset(ref)); }
  uint32_t TranslationSize(Ref ref) const { return TranslationSizeAt(Offset(ref)); }
  size_t RecordUnits(Ref ref) const {
    return kHeaderUnits + size_t{SourceSize(ref)} + TranslationSize(ref);
  }
  // The index entry of that source, or an empty one. Only an entry whose
  // slot holds the source's hash has its record read.
  IndexEntry FindEntry(std::u16string_view source) const {
    // Built by every load and append; unbuilt only after running out of
    // memory while growing.
    if (!m_index.Built()) return FindWithoutIndex(source);
    return m_index.Find(Hash(source), [this, source](IndexEntry entry) {
      PrefetchRecord(entry.offset);
      return NrvCore::internal::SameText(SourceAt(entry.offset), source);
    });
  }
  // Asks for the record's next cache lines at once: in a big table each is
  // a wait on memory, and the comparison and the copy of the translation
  // would otherwise wait on them one after the other.
  void PrefetchRecord(uint32_t offset) const {
#if defined(__GNUC__)
    // As numbers: the lines past a short record's end may lie past the
    // buffer's, and a prefetch there is harmless.
    const auto record = reinterpret_cast<uintptr_t>(m_text.data() + offset);
    for (uintptr_t line = 64; line < 256; line += 64) {
      // NOLINTNEXTLINE(performance-no-int-to-ptr)
      __builtin_prefetch(reinterpret_cast<const void*>(record + line));
    }
#else
    (void)offset;
#endif
  }
  static uint32_t Hash(std::u16string_view source) {
    const size_t hash = NrvCore::internal::HashText(source);
    return static_cast<uint32_t>(hash ^ (static_cast<uint64_t>(hash) >> 32));
  }

  // Room for units more code units at the buffer's end, growing it by a
  // small fraction at a time. Throws std::bad_alloc.
  void MakeRoom(size_t units);
  // Writes the record of entry ref at the buffer's end and returns its
  // offset. REQUIRES: MakeRoom(kHeaderUnits + source.size() +
  // translation.size()).
  uint32_t WriteRecord(Ref ref, std::u16string_view source,
                       std::u16string_view translation);
  // Writes the header of a record of entry ref for texts of those sizes
  // at the buffer's end, with room for the texts after it, and returns its
  // offset. REQUIRES: MakeRoom for the record.
  uint32_t WriteRecordHeader(Ref ref, size_t sourceSize, size_t translationSize);
  // A number for a new entry. Throws std::bad_alloc.
  Ref NewNumber();
  // Append without the index; returns the record's offset.
  uint32_t AppendRecord(std::u16string_view source, std::u16string_view translation);
  // The bookkeeping of an append whose record is written: number, order.
  void EnterRecord(Ref ref, uint32_t offset);
  // Readies the index for a load's append.
  void IndexForLoad();
  // Room for units more code units during a load: the buffer grows to what
  // the rest of the file will likely need, at most doubling at a time.
  void MakeLoadRoom(size_t units, uint64_t bytesLeft);
  // Gives back buffer memory far beyond what the entries use.
  void TrimAfterLoad();
  // Builds the index over every entry, with room for extra more.
  void BuildIndex(size_t extra) const;
  // FindEntry with the index unbuilt: builds it, or without the memory for
  // it compares the records one by one. Never throws.
  IndexEntry FindWithoutIndex(std::u16string_view source) const noexcept;
  // Drops removed entries from the order and sorts it where needed.
  void Tidy();
  // Remove without compaction, which would rewrite the buffer under a walk.
  void Drop(Ref ref);
  void CompactIfWasteful();
  // Rewrites the buffer without unused records, in source order.
  void Compact();

  std::vector<char16_t> m_text;     // the records, one after another
  std::vector<uint32_t> m_offsets;  // by number: the record's offset, or kRemoved/kFree
  std::vector<Ref> m_free;          // numbers free for new entries
  std::vector<Ref> m_order;         // every entry, removed ones until Tidy
  bool m_ordered = true;            // m_order is in source order
  size_t m_liveCount = 0;
  size_t m_unusedUnits = 0;  // of records no entry uses any more
  ItemBlocks<Item> m_items;
  std::unordered_map<Ref, Texts> m_texts;

  using Index = NrvCore::internal::OpenAddressingIndex<IndexEntry, uint32_t>;
  // Sources by hash, eight bytes a slot; kept in step with every change.
  // Mutable only to be rebuilt after running out of memory while growing.
  mutable Index m_index;
  // During a load: the bytes of the file that followed the count, and the
  // index slots of the latest appends, not inserted yet.
  uint64_t m_loadBytes = 0;
  NrvCore::internal::DeferredInserts<Index> m_pending;
};

}  // namespace internal
}  // namespace NrvResource

#endif  // RVRESOURCE_STRINGS_TRANSLATION_TABLE_H_
