// Position lookups in an ordered map in linear time overall.
//
// GetAt(i) on a map has to step from some known entry. Listing a container
// by index, GetAt(0) ... GetAt(n-1), would cost n^2/2 steps from the first
// entry; the cursor remembers the last position found and steps from
// whichever of the first entry, the remembered one and the end is nearest,
// so that a walk by index costs one step per call. The result is exactly
// the entry that stepping from the first would reach.
//
// The owner calls Invalidate() whenever the map gains or loses an entry.
#ifndef RVRESOURCE_CATALOGUE_POSITION_CURSOR_H_
#define RVRESOURCE_CATALOGUE_POSITION_CURSOR_H_

#include <cstddef>
#include <iterator>

namespace NrvCore {
namespace internal {

template <class Map>
class PositionCursor {
 public:
  using Iterator = typename Map::const_iterator;

  // The entry at index. REQUIRES: index < map.size().
  Iterator At(const Map& map, size_t index) const {
    const size_t size = map.size();
    size_t fromBegin = index;
    size_t fromEnd = size - index;
    Iterator found;
    if (m_valid) {
      const size_t fromCursor = index >= m_index ? index - m_index : m_index - index;
      if (fromCursor <= fromBegin && fromCursor <= fromEnd) {
        found = m_iterator;
        if (index >= m_index) {
          std::advance(found, static_cast<std::ptrdiff_t>(index - m_index));
        } else {
          std::advance(found, -static_cast<std::ptrdiff_t>(m_index - index));
        }
        return Remember(found, index);
      }
    }
    if (fromBegin <= fromEnd) {
      found = std::next(map.begin(), static_cast<std::ptrdiff_t>(fromBegin));
    } else {
      found = std::prev(map.end(), static_cast<std::ptrdiff_t>(fromEnd));
    }
    return Remember(found, index);
  }

  void Invalidate() { m_valid = false; }

 private:
  Iterator Remember(Iterator found, size_t index) const {
    m_iterator = found;
    m_index = index;
    m_valid = true;
    return found;
  }

  mutable bool m_valid = false;
  mutable size_t m_index = 0;
  mutable Iterator m_iterator{};
};

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_POSITION_CURSOR_H_
