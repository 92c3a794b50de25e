// Removal from an open-addressing table with linear probing.
//
// A lookup stops at the first empty slot, so emptying a slot could cut a
// run of slots in two and hide the later ones. EraseSlot moves every later
// slot of the run that its home position lets move back into the hole, so
// that no deleted-slot markers are needed and runs never lengthen.
#ifndef RVRESOURCE_CATALOGUE_LINEAR_PROBING_H_
#define RVRESOURCE_CATALOGUE_LINEAR_PROBING_H_

#include <cstddef>
#include <vector>

namespace NrvCore {
namespace internal {

// Empties slots[i]. isEmpty(slot) tells an empty slot, homeOf(slot) the
// hash whose low bits give its home position; an empty slot is Slot{}.
// REQUIRES: slots.size() is a power of two and slots holds an empty slot.
template <class Slot, class IsEmpty, class HomeOf>
void EraseSlot(std::vector<Slot>& slots, size_t i, IsEmpty isEmpty, HomeOf homeOf) {
  const size_t mask = slots.size() - 1;
  for (size_t j = (i + 1) & mask; !isEmpty(slots[j]); j = (j + 1) & mask) {
    const size_t home = homeOf(slots[j]) & mask;
    // Whether home lies cyclically in (i, j]: then the slot cannot move to i.
    const bool reachable = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (!reachable) {
      slots[i] = slots[j];
      i = j;
    }
  }
  slots[i] = Slot{};
}

}  // namespace internal
}  // namespace NrvCore

#endif  // RVRESOURCE_CATALOGUE_LINEAR_PROBING_H_
