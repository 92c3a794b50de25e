// SortedKeyTable: unique keys in UTF-16 code unit order, each leading to a
// value and keeping a payload beside it, found by key through a hash index
// and by position in order.
//
// The storage of the record maps. Costs, n keys, B = kBlockEntries:
//   - At(i): O(log(n/B)): a binary search of the blocks' first positions,
//     then one read of a block; O(1) for the position after the last At's,
//     as a listing asks for them. The positions are recounted, O(n/B), on the
//     first At after a change.
//   - Insert of a key that sorts last (as a catalogue file holds them): O(1)
//     amortised, no search, and one index slot (a load reserves the index
//     for its count first, so that it never regrows), filled a few keys
//     later with its memory fetched ahead. Any other key: O(log
//     n) comparisons and O(B) moves; a full block splits.
//   - Find: one hash slot and one key. The index is kept from the first key
//     on, and built afresh when the key arena is copied, so that no lookup
//     waits for it. Find never raises: when memory for the index ran out it
//     searches the order, and builds the index again.
//   - Remove: O(log n + B), never raises; a block that fits into a
//     neighbour merges with it, so two neighbouring blocks always hold more
//     than B entries. The key arena's copy costs O(n) after at least n/2
//     removals.
//   - A rename is an Insert and a Remove.
// Memory per key beyond its text and payload: 12 bytes in a block (24 at
// worst, when blocks are half full), a 12-byte header in the key arena, and
// an 8-byte index slot at a load of between 2/5 and 4/5. The key arena is
// copied afresh once removed keys take more room than the live ones; the
// owner hears of every entry text that moved (SetMovedHook).
//
// Why blocks: one sorted vector would make an insert or removal in a table
// of a million keys move megabytes, and a balanced tree with subtree counts
// would take three pointers and a count per key; blocks of counted
// positions cost a few bytes per key and one block's moves per change. The
// blocks hold each value beside its key's reference, so that At and the
// walks in order read the blocks alone.
//
// The table owns no value; values are never null. Not thread-safe: even
// Find and At may build the index or recount positions.
#ifndef RVRESOURCE_CATALOGUE_SORTED_KEY_TABLE_H_
#define RVRESOURCE_CATALOGUE_SORTED_KEY_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "catalogue/KeyArena.h"
#include "catalogue/OpenAddressingIndex.h"
#include "catalogue/TextKey.h"

namespace NrvCore {
namespace internal {

class SortedKeyTable {
 public:
  static constexpr size_t kBlockEntries = 256;

  SortedKeyTable() = default;
  SortedKeyTable(const SortedKeyTable&) = delete;
  SortedKeyTable& operator=(const SortedKeyTable&) = delete;

  size_t Size() const { return m_size; }
  // Forgets every key and gives the memory back.
  void Clear();
  // Forgets every key as Clear does, but keeps the index slots, the key
  // arena's chunks and the block list for a load that follows, so that a
  // reload fills memory that is already there.
  void ClearForReload();
  // After a load: makes the index inserts still held back and gives back
  // index and key memory that a reload kept beyond what the keys need.
  void FinishLoad();

  // Makes room in the index for count keys in all, e.g. before a load adds
  // them. Never raises: without the memory the index is built later.
  void ReserveIndex(size_t count);
  // Returns true iff the index holds every key, so that Find does no work
  // beyond its probe.
  bool IndexReady() const { return m_index.Built() && m_pending.Empty(); }

  // Told, when the key arena is copied, of each entry's value with the old
  // and the new address of its text (KeyArena::Text).
  using MovedHook = void (*)(void* value, const char16_t* oldText,
                             const char16_t* newText);
  void SetMovedHook(MovedHook hook) { m_moved = hook; }

  // Adds key with payload and value. Returns the entry's text (stable until
  // the key is removed or the arena copied), or null, changing nothing, when
  // key is taken. Throws std::bad_alloc, changing nothing. REQUIRES: value
  // not null.
  const char16_t* Insert(std::u16string_view key, std::u16string_view payload,
                         void* value);
  const char16_t* Insert(std::u16string_view key, void* value) {
    return Insert(key, {}, value);
  }
  // The value under key, or null.
  void* Find(std::u16string_view key) const { return Find(key, KeyHash(key)); }
  // Find of a key whose KeyHash the caller has made already, e.g. once for
  // the same key in several tables. REQUIRES: hash == KeyHash(key).
  void* Find(std::u16string_view key, uint32_t hash) const;
  // The hash the index files key under; the same in every table.
  static uint32_t KeyHash(std::u16string_view key) {
    return static_cast<uint32_t>(HashText(key));
  }
  // The text of key's entry (KeyArena::Text), or null.
  const char16_t* TextOf(std::u16string_view key) const;
  // The value at that position in key order. REQUIRES: index < Size().
  void* At(size_t index) const;
  // Removes key; returns its value, or null when key is not there.
  void* Remove(std::u16string_view key);

  // The first value in key order for which matches(value) holds, or null.
  template <class Matches>
  void* FindFirst(Matches matches) const {
    for (const std::unique_ptr<Block>& block : m_blocks) {
      for (uint32_t i = 0; i < block->size; ++i) {
        if (matches(block->values[i])) return block->values[i];
      }
    }
    return nullptr;
  }

  // fn(key, value) for every key in order. REQUIRES: fn changes no table.
  template <class Fn>
  void ForEach(Fn fn) const {
    for (const std::unique_ptr<Block>& block : m_blocks) {
      for (uint32_t i = 0; i < block->size; ++i) {
        fn(m_keys.Key(block->refs[i]), block->values[i]);
      }
    }
  }

 private:
  using Ref = KeyArena::Ref;

  // Values apart from references, so that At reads only the values.
  struct Block {
    uint32_t size = 0;
    Ref refs[kBlockEntries];
    void* values[kBlockEntries];
  };
  struct Position {
    size_t block;
    size_t entry;
  };
  struct IndexEntry {
    Ref ref = UINT32_MAX;
    bool Empty() const { return ref == UINT32_MAX; }
  };

  // The first position whose key is not below key (block m_blocks.size()
  // when every key is).
  Position LowerBound(std::u16string_view key) const;
  bool Holds(Position at, std::u16string_view key) const;
  void InsertAt(Position at, Ref ref, void* value);
  void EraseAt(Position at);
  // Joins block b and b + 1 when they fit into one.
  void MergeIfFits(size_t b);
  // Positions of the blocks from b on have to be recounted.
  void Moved(size_t b) const;
  void CountPositions() const;
  // The block holding position index. REQUIRES: positions counted, index <
  // Size().
  size_t BlockOf(size_t index) const;
  // Indexes every key, with room for count in all. Throws std::bad_alloc.
  void BuildIndex(size_t count = 0) const;
  // BuildIndex, leaving the index unbuilt when memory runs out.
  void TryBuildIndex(size_t count = 0) const noexcept;
  // Makes the inserts held back; before every other use of the index.
  void SettleIndex() const {
    if (!m_pending.Empty()) m_pending.Flush(m_index);
  }
  template <class Fn>
  void ForEachRef(Fn fn) const {
    for (const std::unique_ptr<Block>& block : m_blocks) {
      for (uint32_t i = 0; i < block->size; ++i) fn(block->refs[i]);
    }
  }
  // Copies the live keys into a fresh arena; keeps the old one when memory
  // runs out.
  void CompactKeys();

  std::vector<std::unique_ptr<Block>> m_blocks;
  size_t m_size = 0;
  KeyArena m_keys;
  // m_starts[b]: the position of block b's first entry; right for the blocks
  // below m_counted.
  mutable std::vector<size_t> m_starts;
  mutable size_t m_counted = 0;
  // The position and block of the last At.
  mutable size_t m_lastIndex = SIZE_MAX;
  mutable size_t m_lastBlock = 0;
  using Index = OpenAddressingIndex<IndexEntry, uint32_t>;
  mutable Index m_index;
  // The index inserts of keys appended last, as a load appends them, made
  // a few keys later.
  mutable DeferredInserts<Index> m_pending;
  MovedHook m_moved = nullptr;
};

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_SORTED_KEY_TABLE_H_
