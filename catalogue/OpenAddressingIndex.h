// OpenAddressingIndex: a hash index over entries that live elsewhere.
//
// Open addressing with linear probing. A slot holds the entry's hash and a
// small copyable Entry that leads to it (a pointer, an offset), so that a
// lookup reads one slot and then only the entries whose hash matches, and
// growing never reads the entries. At most four fifths of the slots are in
// use: the hashes in the slots keep long runs cheap, and a smaller table
// stays in the cache. An index sized for a count takes a quarter more
// slots than that, not the next power of two.
//
// Every run is kept in the order of its entries' home slots (entries of one
// home in the order they came), so that a lookup of an absent hash stops at
// the first slot whose entry's home lies past its own, a few slots on,
// instead of walking to the end of the run. Removal moves the rest of a run
// back by one slot instead of leaving a marker, so runs never lengthen.
//
// The index starts unbuilt and, until its owner builds it, ignores Insert
// and Remove. An owner either fills its own store (a load) without index
// work and builds the index on the first lookup, or prepares the index
// before a load (Prepare, sized from the record count, or Reserve) and
// inserts every entry as it arrives, so that the first lookup finds it
// ready. Running out of memory while growing drops the index back to
// unbuilt, and the owner builds it afresh.
//
// Entry: default-constructed, it marks an empty slot; Empty() tells one.
// The owner keeps the index in step with its store; the index owns no entry.
// Not thread-safe; a const owner building on lookup holds it mutable.
//
// Example:
//
//   if (!index.Built()) {
//     index.Prepare(count);
//     for (each stored entry e) index.Insert(HashOf(e), e);
//   }
//   Entry found = index.Find(hash, [&](const Entry& e) { return KeyOf(e) == key; });
#ifndef RVRESOURCE_CATALOGUE_OPEN_ADDRESSING_INDEX_H_
#define RVRESOURCE_CATALOGUE_OPEN_ADDRESSING_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace NrvCore {
namespace internal {

template <class Entry, class HashWord>
class OpenAddressingIndex {
  static_assert(std::is_trivially_copyable_v<Entry> && std::is_unsigned_v<HashWord>,
                "slots hold a small copyable entry and an unsigned hash");

 public:
  using EntryType = Entry;
  using HashWordType = HashWord;

  // Returns true iff the index follows its owner's entries.
  bool Built() const { return m_built; }
  size_t Count() const { return m_count; }

  // Empties the index and marks it built, with room for count entries; the
  // owner then inserts each of them. Throws std::bad_alloc.
  void Prepare(size_t count) {
    const size_t capacity = CapacityFor(count);
    m_slots.clear();
    m_slots.assign(capacity, Slot{});
    m_count = 0;
    m_built = true;
  }

  // Grows a built index so that count entries in all fit without growing
  // again, e.g. before a load inserts them; does nothing while unbuilt.
  // Throws std::bad_alloc, leaving the index as it was.
  void Reserve(size_t count) {
    if (!m_built) return;
    if (4 * m_slots.size() < 5 * count) Rehash(CapacityFor(count));
  }

  // Forgets every entry, gives the memory back and leaves the index unbuilt.
  void Reset() {
    std::vector<Slot>().swap(m_slots);
    m_count = 0;
    m_built = false;
  }

  // Forgets every entry and leaves the index unbuilt, but keeps the slots'
  // memory for the next Prepare, e.g. of a reload of as many entries.
  void Forget() {
    m_slots.clear();
    m_count = 0;
    m_built = false;
  }

  // Gives back slot memory far beyond what the entries need, e.g. kept by
  // Forget for a reload that brought fewer. Allocates a smaller table;
  // without the memory the index stays as it is.
  void Trim() {
    // Below a few pages a smaller table is not worth its allocation.
    constexpr size_t kKeptSlots = 4096;
    if (!m_built || m_slots.capacity() <= 2 * CapacityFor(m_count) + kKeptSlots) return;
    try {
      Rehash(CapacityFor(m_count + m_count / 4));
    } catch (const std::bad_alloc&) {
    }
  }

  // Starts fetching the memory of hash's first slot, for an Insert or Find
  // of that hash a little later. Reads and changes nothing.
  void Prefetch(HashWord hash) const {
#if defined(__GNUC__) || defined(__clang__)
    // Unconditional: g++ drops a prefetch that is alone under a branch. A
    // prefetch never faults, and with no slots the address is the (null)
    // start of none.
    __builtin_prefetch(m_slots.data() + Home(m_slots, hash), 1);
#else
    static_cast<void>(hash);
#endif
  }

  // Adds an entry. REQUIRES: no entry in the index that the owner would
  // take for the same one. Does nothing while the index is not built.
  void Insert(HashWord hash, const Entry& entry) {
    if (!m_built) return;
    if (5 * (m_count + 1) > 4 * m_slots.size()) {
      try {
        Grow();
      } catch (const std::bad_alloc&) {
        Reset();
        return;
      }
    }
    Place(m_slots, Slot{hash, entry});
    ++m_count;
  }

  // The first entry of that hash for which matches(entry) holds, or Entry{}.
  // REQUIRES: built.
  template <class Matches>
  Entry Find(HashWord hash, Matches matches) const {
    const size_t i = Locate(hash, matches);
    return i == kNowhere ? Entry{} : m_slots[i].entry;
  }

  // Puts replacement in the place of the first entry of that hash for which
  // matches(entry) holds; returns false when there is none. REQUIRES:
  // replacement leads to an entry of the same hash. Allocates nothing; does
  // nothing while the index is not built.
  template <class Matches>
  bool Replace(HashWord hash, Matches matches, const Entry& replacement) {
    if (!m_built) return false;
    const size_t i = Locate(hash, matches);
    if (i == kNowhere) return false;
    m_slots[i].entry = replacement;
    return true;
  }

  // Replaces every entry e by rewrite(e), e.g. when the owner's entries
  // moved. REQUIRES: rewrite(e) leads to an entry of e's hash and is not
  // empty. Allocates nothing; does nothing while the index is not built.
  template <class Rewrite>
  void RewriteEntries(Rewrite rewrite) {
    if (!m_built) return;
    for (Slot& slot : m_slots) {
      if (!slot.entry.Empty()) slot.entry = rewrite(slot.entry);
    }
  }

  // Removes the first entry of that hash for which matches(entry) holds,
  // if any. Does nothing while the index is not built.
  template <class Matches>
  void Remove(HashWord hash, Matches matches) {
    if (!m_built) return;
    const size_t i = Locate(hash, matches);
    if (i == kNowhere) return;
    Erase(i);
    --m_count;
  }

 private:
  // A built index never has fewer slots, so that lookups need no check.
  static constexpr size_t kMinSlots = 16;

  // The fewest slots for count entries, so that an index sized once for a
  // load wastes no more than it must: any number of slots will do.
  static size_t CapacityFor(size_t count) {
    const size_t capacity = count + (count + 3) / 4;
    return capacity < kMinSlots ? kMinSlots : capacity;
  }

  struct Slot {
    HashWord hash = 0;
    Entry entry{};
  };

  // The slot a hash starts its run at: the hash's low 32 bits (a wider hash
  // folded into them) scaled to the number of slots, so that the top bits
  // choose and any number of slots will do.
  static size_t Home(const std::vector<Slot>& slots, HashWord hash) {
    uint64_t word = static_cast<uint64_t>(hash);
    if constexpr (sizeof(HashWord) > sizeof(uint32_t)) word ^= word >> 32;
    return static_cast<size_t>(((word & 0xFFFFFFFFu) * slots.size()) >> 32);
  }
  static size_t Next(const std::vector<Slot>& slots, size_t i) {
    return i + 1 == slots.size() ? 0 : i + 1;
  }
  // How many slots past the home of its hash the full slot i lies.
  static size_t Distance(const std::vector<Slot>& slots, size_t i) {
    const size_t home = Home(slots, slots[i].hash);
    return i >= home ? i - home : i + slots.size() - home;
  }

  static constexpr size_t kNowhere = SIZE_MAX;

  // The slot of the first entry of that hash for which matches(entry)
  // holds, or kNowhere. The run is in home order: once a slot's entry has
  // its home past the hash's own (it lies fewer slots from its home than
  // the lookup has come), no later slot can hold the hash.
  template <class Matches>
  size_t Locate(HashWord hash, Matches& matches) const {
    size_t i = Home(m_slots, hash);
    for (size_t distance = 0;; ++distance, i = Next(m_slots, i)) {
      const Slot& slot = m_slots[i];
      if (slot.entry.Empty()) return kNowhere;
      if (slot.hash == hash) {
        if (matches(slot.entry)) return i;
      } else if (Distance(m_slots, i) < distance) {
        return kNowhere;
      }
    }
  }

  // Puts the slot after every entry of its run whose home is not past its
  // own, moving the rest of the run on by one. REQUIRES: slots holds an
  // empty slot.
  static void Place(std::vector<Slot>& slots, Slot slot) {
    size_t i = Home(slots, slot.hash);
    for (size_t distance = 0; !slots[i].entry.Empty() && Distance(slots, i) >= distance;
         ++distance) {
      i = Next(slots, i);
    }
    for (; !slots[i].entry.Empty(); i = Next(slots, i)) std::swap(slots[i], slot);
    slots[i] = slot;
  }

  void Grow() { Rehash(2 * m_slots.size()); }

  // Leaves the index as it was when memory runs out. The walk starts at an
  // empty slot, so that no run is taken from its middle: entries of one
  // hash keep their order.
  void Rehash(size_t capacity) {
    std::vector<Slot> slots(capacity);
    size_t start = 0;
    while (start < m_slots.size() && !m_slots[start].entry.Empty()) ++start;
    for (size_t n = 0; n < m_slots.size(); ++n) {
      const Slot& slot = m_slots[(start + n) % m_slots.size()];
      if (!slot.entry.Empty()) Place(slots, slot);
    }
    m_slots.swap(slots);
  }

  // Empties slot i. A lookup stops at the first empty slot, so emptying a
  // slot could cut a run in two and hide its later slots: the rest of the
  // run, up to an entry at its home, moves back by one, in its order.
  void Erase(size_t i) {
    for (size_t j = Next(m_slots, i);
         !m_slots[j].entry.Empty() && Distance(m_slots, j) > 0; j = Next(m_slots, j)) {
      m_slots[i] = m_slots[j];
      i = j;
    }
    m_slots[i] = Slot{};
  }

  bool m_built = false;
  std::vector<Slot> m_slots;
  size_t m_count = 0;
};

// The inserts of a load, each made a few entries after it was asked for:
// an insert goes to a random slot, most likely out of the cache, so the
// slot's memory is fetched when the entry is queued and is there when it is
// inserted. The owner flushes the queue before any other use of the index;
// an index it builds over every entry takes the queued ones too, which it
// then drops. Not thread-safe; holds no memory of its own.
template <class Index, size_t kDepth = 16>
class DeferredInserts {
 public:
  using Entry = typename Index::EntryType;
  using HashWord = typename Index::HashWordType;

  bool Empty() const { return m_count == 0; }

  // Queues an insert into index, making the oldest queued one when full.
  void Add(Index& index, HashWord hash, const Entry& entry) {
    if (m_count == kDepth) {
      const Pending& oldest = m_pending[m_first];
      index.Insert(oldest.hash, oldest.entry);
      m_first = (m_first + 1) % kDepth;
      --m_count;
    }
    index.Prefetch(hash);
    m_pending[(m_first + m_count) % kDepth] = Pending{hash, entry};
    ++m_count;
  }

  // Makes every queued insert.
  void Flush(Index& index) {
    for (size_t i = 0; i < m_count; ++i) {
      const Pending& pending = m_pending[(m_first + i) % kDepth];
      index.Insert(pending.hash, pending.entry);
    }
    Drop();
  }

  // Forgets the queued inserts.
  void Drop() {
    m_first = 0;
    m_count = 0;
  }

 private:
  struct Pending {
    HashWord hash;
    Entry entry;
  };
  Pending m_pending[kDepth] = {};
  size_t m_first = 0;
  size_t m_count = 0;
};

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_OPEN_ADDRESSING_INDEX_H_
