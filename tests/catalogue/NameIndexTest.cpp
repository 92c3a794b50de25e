#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "catalogue/OpenAddressingIndex.h"

namespace {

using NrvCore::internal::OpenAddressingIndex;

struct Numbered {
  int id = 0;  // 0: an empty slot
  bool Empty() const { return id == 0; }
};

// Removing one entry of a run must leave every other entry reachable from
// its home slot, also where the run wraps past the end of the table and
// where a later entry must stay put because its home lies after the hole.
TEST(OpenAddressingIndex, RemovalKeepsTheRestOfARunReachable) {
  // Home slots of entries 1, 2, ... in a table of 16 slots. The index scales
  // a hash's 32 bits to the slot count, so home h is the hash h << 28.
  const auto hashOf = [](uint32_t home) { return home << 28; };
  const std::vector<std::vector<uint32_t>> runs = {
      {14, 15, 0, 14, 1},  // wraps: slots 14, 15, 0, 1, 2; home 0 stays at 0
      {3, 3, 5, 5, 4},     // slots 3..7; home 5 must not move to 4
      {15, 15, 15},        // slots 15, 0, 1
      {7, 8, 9},           // every entry at home
  };
  for (size_t run = 0; run < runs.size(); ++run) {
    const std::vector<uint32_t>& homes = runs[run];
    for (size_t removed = 1; removed <= homes.size(); ++removed) {
      OpenAddressingIndex<Numbered, uint32_t> index;
      index.Prepare(homes.size());
      for (size_t id = 1; id <= homes.size(); ++id)
        index.Insert(hashOf(homes[id - 1]), Numbered{static_cast<int>(id)});
      index.Remove(hashOf(homes[removed - 1]),
                   [&](Numbered entry) { return entry.id == static_cast<int>(removed); });
      EXPECT_EQ(index.Count(), homes.size() - 1);
      for (size_t id = 1; id <= homes.size(); ++id) {
        const int expected = id == removed ? 0 : static_cast<int>(id);
        const Numbered found = index.Find(hashOf(homes[id - 1]), [&](Numbered entry) {
          return entry.id == static_cast<int>(id);
        });
        EXPECT_EQ(found.id, expected) << "run " << run << ", removed " << removed;
      }
    }
  }
}

// An unbuilt index ignores its owner's edits; once built it follows them,
// growing past its first size.
TEST(OpenAddressingIndex, FollowsEditsOnlyOnceBuilt) {
  OpenAddressingIndex<Numbered, uint32_t> index;
  index.Insert(1, Numbered{1});
  EXPECT_FALSE(index.Built());
  EXPECT_EQ(index.Count(), 0u);
  index.Prepare(0);
  for (int id = 1; id <= 100; ++id)
    index.Insert(static_cast<uint32_t>(id % 7), Numbered{id});
  EXPECT_EQ(index.Count(), 100u);
  for (int id = 1; id <= 100; ++id) {
    EXPECT_EQ(index
                  .Find(static_cast<uint32_t>(id % 7),
                        [&](Numbered entry) { return entry.id == id; })
                  .id,
              id);
  }
  index.Reset();
  EXPECT_FALSE(index.Built());
  EXPECT_EQ(index.Count(), 0u);
}

}  // namespace
