#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalogue/NameIndex.h"

namespace {

using NrvCore::internal::NameIndex;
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

}  // namespace
