// A hash index of names beside an ordered map of named entries.
//
// Hosts look names up while screens are drawn; a hash lookup costs a few
// memory accesses where the ordered map costs one per tree level. The index
// is built on the first lookup after the map was filled or emptied, so that
// loading a catalogue costs no more than filling its map. Order-based work
// keeps following the map.
//
// Open addressing with linear probing: a slot holds the key's view and its
// hash, so that a lookup reads one slot and then only the key it matches,
// and growing never reads the entries.
//
// The keys are views of the map's own keys, which stay in place as long as
// their entry exists. The owner tells the index about every entry it adds
// or removes (Add, Remove) and about a map emptied or refilled wholesale
// (Reset).
#ifndef RVRESOURCE_CATALOGUE_NAME_INDEX_H_
#define RVRESOURCE_CATALOGUE_NAME_INDEX_H_

#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>
#include <vector>

#include "catalogue/LinearProbing.h"
#include "platform/Platform.h"

namespace NrvCore {
namespace internal {

// Equality needs no ordering of code units: comparing the bytes is enough
// and much faster than comparing unit by unit.
inline bool SameText(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

template <class Value>
class NameIndex {
 public:
  // The value under key in map (whose mapped values are pointers or
  // unique_ptrs to Value), or null.
  template <class Map>
  Value* Find(std::u16string_view key, const Map& map) const {
    if (!m_built) Build(map);
    if (m_slots.empty()) return nullptr;
    const size_t hash = Hash(key);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& slot = m_slots[i];
      if (slot.value == nullptr) return nullptr;
      if (slot.hash == hash && SameText(slot.key, key)) return slot.value;
    }
  }

  void Add(std::u16string_view key, Value* value) {
    if (m_built) Insert(Slot{key, Hash(key), value});
  }

  void Remove(std::u16string_view key) {
    if (!m_built || m_slots.empty()) return;
    const size_t hash = Hash(key);
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    for (;; i = (i + 1) & mask) {
      if (m_slots[i].value == nullptr) return;
      if (m_slots[i].hash == hash && SameText(m_slots[i].key, key)) break;
    }
    EraseSlot(
        m_slots, i, [](const Slot& slot) { return slot.value == nullptr; },
        [](const Slot& slot) { return slot.hash; });
    --m_count;
  }

  void Reset() {
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_count = 0;
    m_built = false;
  }

 private:
  struct Slot {
    std::u16string_view key;
    size_t hash = 0;
    Value* value = nullptr;  // null: an empty slot
  };

  static size_t Hash(std::u16string_view key) {
    return std::hash<std::u16string_view>{}(key);
  }

  template <class Map>
  void Build(const Map& map) const {
    size_t capacity = 16;
    while (4 * capacity < 5 * map.size()) capacity *= 2;
    m_slots.clear();
    m_slots.reserve(capacity);
    NrvPlatform::AdviseRandomAccessTable(m_slots.data(), capacity * sizeof(Slot));
    m_slots.assign(capacity, Slot{});
    m_count = 0;
    for (const auto& [key, value] : map) {
      const std::u16string_view view(key);
      Insert(Slot{view, Hash(view), &*value});
    }
    m_built = true;
  }

  // At most four fifths of the slots in use: the hashes in the slots keep
  // long runs cheap, and a smaller table stays in the cache.
  void Insert(const Slot& slot) const {
    if (5 * (m_count + 1) > 4 * m_slots.size()) {
      try {
        Grow();
      } catch (const std::bad_alloc&) {
        // The next lookup builds the index afresh from the map.
        std::vector<Slot>().swap(m_slots);
        m_count = 0;
        m_built = false;
        return;
      }
    }
    const size_t mask = m_slots.size() - 1;
    size_t i = slot.hash & mask;
    while (m_slots[i].value != nullptr) i = (i + 1) & mask;
    m_slots[i] = slot;
    ++m_count;
  }

  // Leaves the index as it was when memory runs out.
  void Grow() const {
    std::vector<Slot> slots(m_slots.empty() ? 16 : 2 * m_slots.size());
    const size_t mask = slots.size() - 1;
    for (const Slot& slot : m_slots) {
      if (slot.value == nullptr) continue;
      size_t i = slot.hash & mask;
      while (slots[i].value != nullptr) i = (i + 1) & mask;
      slots[i] = slot;
    }
    m_slots.swap(slots);
  }

  mutable bool m_built = false;
  mutable std::vector<Slot> m_slots;
  mutable size_t m_count = 0;
};

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_NAME_INDEX_H_
