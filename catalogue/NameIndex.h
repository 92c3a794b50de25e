// A hash index of names beside an ordered map of named entries.
//
// Hosts look names up while screens are drawn; a hash lookup costs a few
// memory accesses where the ordered map costs one per tree level. The index
// is built on the first lookup after the map was filled or emptied, so that
// loading a catalogue costs no more than filling its map. Order-based work
// keeps following the map.
//
// A slot holds the key's view, its hash and the value, so that a lookup
// reads one slot and then only the key it matches.
//
// The keys are views of the map's own keys, which stay in place as long as
// their entry exists. The owner tells the index about every entry it adds
// or removes (Add, Remove) and about a map emptied or refilled wholesale
// (Reset). Not thread-safe: even Find may build the index.
#ifndef RVRESOURCE_CATALOGUE_NAME_INDEX_H_
#define RVRESOURCE_CATALOGUE_NAME_INDEX_H_

#include <cstddef>
#include <string_view>

#include "catalogue/OpenAddressingIndex.h"
#include "catalogue/TextKey.h"

namespace NrvCore {
namespace internal {

template <class Value>
class NameIndex {
 public:
  // The value under key in map (whose mapped values are pointers or
  // unique_ptrs to Value), or null.
  template <class Map>
  Value* Find(std::u16string_view key, const Map& map) const {
    if (!m_index.Built()) Build(map);
    return m_index.Find(HashText(key), Matching(key)).value;
  }

  // REQUIRES: key is not in the index and stays in place while it is.
  void Add(std::u16string_view key, Value* value) {
    // A load adds every entry before the first lookup: no hashing then.
    if (m_index.Built()) m_index.Insert(HashText(key), Entry{key, value});
  }

  void Remove(std::u16string_view key) {
    if (m_index.Built()) m_index.Remove(HashText(key), Matching(key));
  }

  void Reset() { m_index.Reset(); }

 private:
  struct Entry {
    std::u16string_view key;
    Value* value = nullptr;  // null: an empty slot
    bool Empty() const { return value == nullptr; }
  };

  static auto Matching(std::u16string_view key) {
    return [key](const Entry& entry) { return SameText(entry.key, key); };
  }

  template <class Map>
  void Build(const Map& map) const {
    m_index.Prepare(map.size());
    for (const auto& [key, value] : map) {
      const std::u16string_view view(key);
      m_index.Insert(HashText(view), Entry{view, &*value});
    }
  }

  mutable OpenAddressingIndex<Entry, size_t> m_index;
};

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_NAME_INDEX_H_
