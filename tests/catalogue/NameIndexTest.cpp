#include <gtest/gtest.h>

#include <cstdint>
#include <random>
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

// Random inserts, replacements and removals over a few hashes whose homes
// crowd together and wrap past the end, with the index growing on the way,
// against a plain list: every entry is found, an absent one is not, and of
// the entries of one hash the first that came is the first found.
TEST(OpenAddressingIndex, AnswersAsAListWouldThroughEveryChange) {
  struct Kept {
    uint32_t hash;
    int id;
  };
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    // Homes near the end of a table of 16 and more slots, so runs wrap; a
    // few hashes share a home.
    std::vector<uint32_t> hashes;
    for (uint32_t h = 0; h < 12; ++h) {
      hashes.push_back(0xC0000000u + (random() % 8) * 0x08000000u + h);
    }
    OpenAddressingIndex<Numbered, uint32_t> index;
    index.Prepare(4);
    std::vector<Kept> list;  // in the order the entries came
    int nextId = 1;
    for (int step = 0; step < 300; ++step) {
      const uint32_t choice = random() % 10;
      if (choice < 5 || list.empty()) {
        const uint32_t hash = hashes[random() % hashes.size()];
        index.Insert(hash, Numbered{nextId});
        list.push_back({hash, nextId++});
      } else if (choice < 8) {
        const size_t at = random() % list.size();
        index.Remove(list[at].hash,
                     [&](Numbered entry) { return entry.id == list[at].id; });
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        // A replacement stands where the entry stood.
        Kept& kept = list[random() % list.size()];
        const int old = kept.id;
        ASSERT_TRUE(index.Replace(
            kept.hash, [&](Numbered entry) { return entry.id == old; },
            Numbered{nextId}));
        kept.id = nextId++;
      }
      ASSERT_EQ(index.Count(), list.size());
      for (const Kept& kept : list) {
        ASSERT_EQ(index.Find(kept.hash, [&](Numbered e) { return e.id == kept.id; }).id,
                  kept.id)
            << "seed " << seed << ", step " << step;
      }
      for (uint32_t hash : hashes) {
        int first = 0;
        for (const Kept& kept : list) {
          if (kept.hash == hash) {
            first = kept.id;
            break;
          }
        }
        ASSERT_EQ(index.Find(hash, [](Numbered) { return true; }).id, first)
            << "seed " << seed << ", step " << step;
      }
      ASSERT_TRUE(index.Find(hashes[0] + 100, [](Numbered) { return true; }).Empty());
      ASSERT_FALSE(index.Replace(
          hashes[0], [](Numbered e) { return e.id == 0; }, Numbered{1}));
    }
  }
}

}  // namespace
