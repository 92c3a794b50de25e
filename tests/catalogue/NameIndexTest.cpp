#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalogue/NameIndex.h"
#include "catalogue/OpenAddressingIndex.h"

namespace {

using NrvCore::internal::NameIndex;
using NrvCore::internal::OpenAddressingIndex;
using Map = std::map<std::u16string, std::unique_ptr<int>>;

std::u16string NameOf(int n) {
  std::u16string name = u"name";
  for (char c : std::to_string(n)) name += static_cast<char16_t>(c);
  return name;
}

// Checks every name ever used against the map: present ones are found with
// their value, removed ones are not.
void ExpectAgrees(const NameIndex<int>& index, const Map& map, int names) {
  for (int n = 0; n < names; ++n) {
    const std::u16string name = NameOf(n);
    auto entry = map.find(name);
    int* expected = entry == map.end() ? nullptr : entry->second.get();
    ASSERT_EQ(index.Find(name, map), expected) << "name " << n;
  }
}

TEST(NameIndex, AgreesWithTheMapThroughAddsAndRemovals) {
  constexpr int kNames = 3000;
  Map map;
  NameIndex<int> index;
  std::mt19937 random(11);
  // Built from a filled map, then kept up to date entry by entry (growing
  // and removing with long runs in between).
  for (int n = 0; n < kNames / 2; ++n) map.emplace(NameOf(n), std::make_unique<int>(n));
  ExpectAgrees(index, map, kNames);
  for (int round = 0; round < 4; ++round) {
    for (int step = 0; step < kNames; ++step) {
      const int n = static_cast<int>(random() % kNames);
      auto entry = map.find(NameOf(n));
      if (entry == map.end()) {
        auto added = map.emplace(NameOf(n), std::make_unique<int>(n)).first;
        index.Add(added->first, added->second.get());
      } else {
        index.Remove(entry->first);
        map.erase(entry);
      }
    }
    ExpectAgrees(index, map, kNames);
  }
  map.clear();
  index.Reset();
  ExpectAgrees(index, map, kNames);
}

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
