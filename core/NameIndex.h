// A hash index of names beside an ordered map of named entries.
//
// Hosts look names up while screens are drawn; a hash lookup costs a few
// memory accesses where the ordered map costs one per tree level. The index
// is built on the first lookup after the map was filled or emptied, so that
// loading a catalogue costs no more than filling its map. Order-based work
// keeps following the map.
//
// The keys are views of the map's own keys, which stay in place as long as
// their entry exists. The owner tells the index about every entry it adds
// or removes (Add, Remove) and about a map emptied or refilled wholesale
// (Reset).
#ifndef RVRESOURCE_CORE_NAME_INDEX_H_
#define RVRESOURCE_CORE_NAME_INDEX_H_

#include <string_view>
#include <unordered_map>

namespace NrvCore {
namespace internal {

template <class Value>
class NameIndex {
 public:
  // The value under key in map (whose mapped values are pointers or
  // unique_ptrs to Value), or null.
  template <class Map>
  Value* Find(std::u16string_view key, const Map& map) const {
    if (!m_built) Build(map);
    auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : found->second;
  }

  void Add(std::u16string_view key, Value* value) {
    if (m_built) m_index.emplace(key, value);
  }
  void Remove(std::u16string_view key) {
    if (m_built) m_index.erase(key);
  }
  void Reset() {
    m_index.clear();
    m_built = false;
  }

 private:
  template <class Map>
  void Build(const Map& map) const {
    // Short chains: each step along one is a memory access of its own.
    m_index.max_load_factor(0.5F);
    m_index.reserve(map.size());
    for (const auto& [key, value] : map) {
      m_index.emplace(std::u16string_view(key), &*value);
    }
    m_built = true;
  }

  mutable bool m_built = false;
  mutable std::unordered_map<std::u16string_view, Value*> m_index;
};

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CORE_NAME_INDEX_H_
